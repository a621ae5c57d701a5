/*
 * Converts a satellite's TEME state into the direction, distance and range rate seen from a
 * station. lookAngles() rotates the state by the sidereal angle into the Earth-fixed frame,
 * subtracts stationPosition() and projects the difference on the station's east, north and up
 * axes.
 */
#include "orbit/Topocentric.h"

#include "orbit/Sidereal.h"

#include <cmath>
#include <numbers>

namespace orbit {

namespace {

constexpr double degree = std::numbers::pi / 180.0;
constexpr double wgs84RadiusKm = 6378.137;
constexpr double wgs84Flattening = 1.0 / 298.257223563;

using Vector3 = std::array<double, 3>;

double dot(const Vector3& a, const Vector3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

Vector3 stationPosition(const Station& station) {
    const double lat = station.latitude * degree;
    const double lon = station.longitude * degree;
    const double e2 = wgs84Flattening * (2.0 - wgs84Flattening);
    const double sinLat = std::sin(lat);
    // The ellipsoid's radius of curvature across the meridian: 6378.137 km at the equator and
    // larger towards the poles.
    const double n = wgs84RadiusKm / std::sqrt(1.0 - e2 * sinLat * sinLat);
    const double h = station.height / 1000.0;
    return {(n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
            (n * (1.0 - e2) + h) * sinLat};
}

LookAngles lookAngles(const StateVector& teme, const Station& station, double julianDayUtc,
                      double ut1MinusUtc) {
    // The offset is in seconds and the Julian day in days, hence the division.
    const double theta = greenwichSiderealAngle(julianDayUtc + ut1MinusUtc / 86400.0);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const Vector3& r = teme.position;
    const Vector3& v = teme.velocity;
    const Vector3 rEcef{c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2]};
    // The frame turns with the Earth: the station stands still in it.
    const Vector3 vEcef{c * v[0] + s * v[1] + earthRotationRate * rEcef[1],
                        -s * v[0] + c * v[1] - earthRotationRate * rEcef[0], v[2]};

    const Vector3 site = stationPosition(station);
    const Vector3 rho{rEcef[0] - site[0], rEcef[1] - site[1], rEcef[2] - site[2]};
    const double lat = station.latitude * degree;
    const double lon = station.longitude * degree;
    const Vector3 east{-std::sin(lon), std::cos(lon), 0.0};
    const Vector3 north{-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon),
                        std::cos(lat)};
    const Vector3 up{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};

    LookAngles look;
    look.range = std::sqrt(dot(rho, rho));
    // The part of the velocity along the line of sight. The range must not be zero here or in the
    // elevation.
    look.rangeRate = dot(rho, vEcef) / look.range;
    look.elevation = std::asin(dot(rho, up) / look.range) / degree;
    double azimuth = std::atan2(dot(rho, east), dot(rho, north)) / degree;
    if (azimuth < 0.0) {
        azimuth += 360.0;
    }
    // A tiny negative azimuth such as -1e-15 rounds to exactly 360 when 360 is added, so it is
    // folded to 0 to keep the range half open.
    look.azimuth = azimuth >= 360.0 ? 0.0 : azimuth;
    return look;
}

} // namespace orbit
