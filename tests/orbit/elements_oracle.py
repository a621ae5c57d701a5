#!/usr/bin/env python3
"""orbitdrv reads every form of element file alike: three- and two-line sets, and the Orbit
Mean-Elements Messages in JSON, CSV and XML (the examples), and JSON as python3-sgp4's exporter
writes it. For a LEO, a Molniya, a geostationary satellite and one numbered above 99999, from
three stations: predict within the reference's limits of python3-sgp4 built from that same form
(sgp4.omm for the messages), and every form's table the same as the three-line set's to one unit
of its last printed digit.

usage: elements_oracle.py ORBITDRV EXAMPLES_DIR
Exits 77 (skipped) when python3-sgp4 is not installed."""
import csv
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    from sgp4 import omm
    from sgp4.api import Satrec, jday
    from sgp4.exporter import export_omm
    from predict_oracle import STATIONS, look
except ImportError:
    print("python3-sgp4 is not installed: skipped")
    sys.exit(77)

SATELLITES = {"ISS (ZARYA)": "25544", "MOLNIYA 1-91": "25485", "QO-100": "43700",
              "GTO-1": "123456"}
START = (2026, 12, 22, 16, 0, 0)
MINUTES = 24 * 60
STEP = 60
LIMITS = {"azimuth": 0.01, "elevation": 0.01, "range": 10.0, "range rate": 1.0}


def three_line_sets(path):
    lines = [l.rstrip("\r\n") for l in open(path)]
    return {lines[i].strip(): (lines[i + 1], lines[i + 2]) for i in range(0, len(lines) - 2, 3)}


def satrecs_of_messages(records):
    sats = {}
    for fields in records:
        sat = Satrec()
        omm.initialize(sat, fields)
        sats[fields["OBJECT_NAME"]] = sat
    return sats


def forms(examples, scratch):
    """Each form: its file and python3-sgp4's satellites from that same file."""
    tle = os.path.join(examples, "amateur.tle")
    sets = three_line_sets(tle)
    from_tle = {name: Satrec.twoline2rv(*lines) for name, lines in sets.items()}
    two_line = os.path.join(scratch, "amateur.2le")
    with open(two_line, "w") as out:
        out.writelines(l1 + "\n" + l2 + "\n" for l1, l2 in sets.values())
    exported = os.path.join(scratch, "exported.json")
    with open(exported, "w") as out:
        json.dump([export_omm(sat, name) for name, sat in from_tle.items()], out)
    path = lambda ext: os.path.join(examples, "amateur." + ext)
    return {
        "three-line": (tle, from_tle),
        "two-line": (two_line, from_tle),
        "JSON": (path("json"), satrecs_of_messages(json.load(open(path("json"))))),
        "CSV": (path("csv"), satrecs_of_messages(omm.parse_csv(open(path("csv"), newline="")))),
        "XML": (path("xml"), satrecs_of_messages(omm.parse_xml(path("xml")))),
        "exported JSON": (exported, satrecs_of_messages(json.load(open(exported)))),
    }


def predict(orbitdrv, path, sat, station, env):
    start = "%04d-%02d-%02dT%02d:%02d:%02dZ" % START
    end = "%04d-%02d-%02dT%02d:%02d:%02dZ" % ((START[0], START[1], START[2] + 1) + START[3:])
    out = subprocess.run([orbitdrv, "predict", "--elements", path, "--sat", sat, "--station",
                          "%s,%s,%s" % station, "--start", start, "--end", end, "--step",
                          str(STEP)], capture_output=True, text=True, env=env)
    if out.returncode != 0:
        raise RuntimeError("exit %d: %s" % (out.returncode, out.stderr))
    return out.stdout.splitlines()


def within_last_digit(row, reference):
    a, b = row.split(","), reference.split(",")
    if a[0] != b[0]:
        return False
    for x, y in zip(a[1:], b[1:]):
        unit = 10.0 ** -len(x.split(".")[1])
        if abs(float(x) - float(y)) > 1.5 * unit:
            return False
    return True


def main():
    orbitdrv, examples = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp()
    env = dict(os.environ, QUINT_RUNTIME_DIR=tempfile.mkdtemp())
    failures = []
    tables = {}
    for form, (path, sats) in forms(examples, scratch).items():
        for name, number in SATELLITES.items():
            sat = sats[name]
            for where, station in STATIONS.items():
                case = "%s %s from %s" % (form, name, where)
                # Two-line sets have no names: the number finds the satellite.
                wanted = number if form == "two-line" else name
                try:
                    rows = predict(orbitdrv, path, wanted, station, env)[1:]
                except RuntimeError as error:
                    failures.append("%s: %s" % (case, error))
                    continue
                if len(rows) != MINUTES * 60 // STEP + 1:
                    failures.append("%s: %d lines" % (case, len(rows)))
                    continue
                for i, row in enumerate(rows):
                    got = [float(f) for f in row.split(",")[1:]]
                    jd, fr = jday(*START[:5], START[5] + i * STEP)
                    az, el, rng, rate = look(sat, jd, fr, station)
                    errors = {"azimuth": abs((got[0] - az + 180.0) % 360.0 - 180.0),
                              "elevation": abs(got[1] - el), "range": abs(got[2] - rng) * 1000,
                              "range rate": abs(got[3] - rate) * 1000}
                    if el > 89.5:
                        errors["azimuth"] = 0.0
                    bad = [k for k, v in errors.items() if v > LIMITS[k]]
                    if bad:
                        failures.append("%s at %s: %s" % (case, row.split(",")[0], bad))
                        break
                reference = tables.setdefault((name, where), rows)
                differing = [r for r, ref in zip(rows, reference) if not within_last_digit(r, ref)]
                if differing:
                    failures.append("%s: %d lines differ from the three-line set's, first %s" %
                                    (case, len(differing), differing[0]))
    for failure in failures[:20]:
        print(failure)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
