#!/usr/bin/env python3
"""orbitdrv predict against an independent propagation: python3-sgp4 for the state vectors, the
look angles worked out here. For each satellite and station, 24 hours at a 10 s step: azimuth and
elevation within 0.01 degree, range within 10 m, range rate within 1 m/s.

usage: predict_oracle.py ORBITDRV ELEMENT_FILE
Exits 77 (skipped) when python3-sgp4 is not installed."""
import math
import os
import subprocess
import sys
import tempfile

try:
    from sgp4.api import Satrec, jday
except ImportError:
    print("python3-sgp4 is not installed: skipped")
    sys.exit(77)

SATELLITES = ["ISS (ZARYA)", "QO-100", "MOLNIYA 1-91"]
STATIONS = {
    "mid-latitude": (52.2, 0.12, 20.0),
    "equator": (0.0, -78.45, 2800.0),
    "80 north": (80.0, -60.0, 0.0),
}
START = (2026, 12, 22, 16, 0, 0)
HOURS = 24
STEP = 10

WGS84_A = 6378.137
WGS84_F = 1 / 298.257223563
EARTH_RATE = 7.292115146706979e-5


def gmst(jd_ut1):
    t = (jd_ut1 - 2451545.0) / 36525.0
    seconds = (-6.2e-6 * t**3 + 0.093104 * t**2 + (876600.0 * 3600 + 8640184.812866) * t
               + 67310.54841)
    return math.radians(seconds / 240.0) % (2 * math.pi)


def station_ecef(lat, lon, h):
    lat, lon = math.radians(lat), math.radians(lon)
    e2 = WGS84_F * (2 - WGS84_F)
    n = WGS84_A / math.sqrt(1 - e2 * math.sin(lat)**2)
    h /= 1000.0
    return ((n + h) * math.cos(lat) * math.cos(lon), (n + h) * math.cos(lat) * math.sin(lon),
            (n * (1 - e2) + h) * math.sin(lat))


def look(sat, jd, fr, station):
    error, r, v = sat.sgp4(jd, fr)
    if error:
        raise RuntimeError("sgp4 error %d" % error)
    theta = gmst(jd + fr)
    c, s = math.cos(theta), math.sin(theta)
    x, y, z = c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2]
    vx = c * v[0] + s * v[1] + EARTH_RATE * y
    vy = -s * v[0] + c * v[1] - EARTH_RATE * x
    vz = v[2]
    sx, sy, sz = station_ecef(*station)
    rho = (x - sx, y - sy, z - sz)
    rng = math.sqrt(sum(k * k for k in rho))
    lat, lon = math.radians(station[0]), math.radians(station[1])
    east = (-math.sin(lon), math.cos(lon), 0.0)
    north = (-math.sin(lat) * math.cos(lon), -math.sin(lat) * math.sin(lon), math.cos(lat))
    up = (math.cos(lat) * math.cos(lon), math.cos(lat) * math.sin(lon), math.sin(lat))
    dot = lambda a, b: sum(p * q for p, q in zip(a, b))
    az = math.degrees(math.atan2(dot(rho, east), dot(rho, north))) % 360.0
    el = math.degrees(math.asin(dot(rho, up) / rng))
    rate = dot(rho, (vx, vy, vz)) / rng
    return az, el, rng, rate


def elements(path, name):
    lines = [l.rstrip("\r\n") for l in open(path)]
    i = [l.strip().lower() for l in lines].index(name.lower())
    return lines[i + 1], lines[i + 2]


def main():
    orbitdrv, tle = sys.argv[1], sys.argv[2]
    start = "%04d-%02d-%02dT%02d:%02d:%02dZ" % START
    end_hour = START[3] + HOURS
    end = "%04d-%02d-%02dT%02d:%02d:%02dZ" % (START[0], START[1], START[2] + end_hour // 24,
                                              end_hour % 24, START[4], START[5])
    worst = {"azimuth": 0.0, "elevation": 0.0, "range": 0.0, "range rate": 0.0}
    failures = []
    env = dict(os.environ, QUINT_RUNTIME_DIR=tempfile.mkdtemp())
    for name in SATELLITES:
        line1, line2 = elements(tle, name)
        sat = Satrec.twoline2rv(line1, line2)
        for where, station in STATIONS.items():
            out = subprocess.run(
                [orbitdrv, "predict", "--tle", tle, "--sat", name, "--station",
                 "%s,%s,%s" % station, "--start", start, "--end", end, "--step", str(STEP)],
                capture_output=True, text=True, env=env)
            if out.returncode != 0:
                failures.append("%s from %s: exit %d: %s" % (name, where, out.returncode,
                                                            out.stderr))
                continue
            rows = out.stdout.splitlines()
            if rows[0] != "time,azimuth,elevation,range_km,range_rate_km_s":
                failures.append("%s from %s: header %r" % (name, where, rows[0]))
                continue
            rows = rows[1:]
            if len(rows) != HOURS * 3600 // STEP + 1:
                failures.append("%s from %s: %d lines" % (name, where, len(rows)))
                continue
            for i, row in enumerate(rows):
                fields = row.split(",")
                seconds = i * STEP
                jd, fr = jday(START[0], START[1], START[2], START[3], START[4], START[5] + seconds)
                az, el, rng, rate = look(sat, jd, fr, station)
                got = [float(f) for f in fields[1:]]
                errors = {
                    "azimuth": abs((got[0] - az + 180.0) % 360.0 - 180.0),
                    "elevation": abs(got[1] - el),
                    "range": abs(got[2] - rng) * 1000.0,
                    "range rate": abs(got[3] - rate) * 1000.0,
                }
                # Straight overhead the azimuth turns fast; the elevation says it all there.
                if el > 89.5:
                    errors["azimuth"] = 0.0
                limits = {"azimuth": 0.01, "elevation": 0.01, "range": 10.0, "range rate": 1.0}
                for key, value in errors.items():
                    worst[key] = max(worst[key], value)
                    if value > limits[key]:
                        failures.append("%s from %s at %s: %s off by %g" %
                                        (name, where, fields[0], key, value))
    print("worst: azimuth %.5f deg, elevation %.5f deg, range %.3f m, range rate %.5f m/s" %
          (worst["azimuth"], worst["elevation"], worst["range"], worst["range rate"]))
    for failure in failures[:20]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
