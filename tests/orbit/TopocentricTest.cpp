// Look angles on a small geometry: a point placed in the station's own east, north and up
// directions, at rest on the turning Earth or moving away from the station, read back as
// azimuth, elevation, range and range rate, from mid-latitude, the poles and the date line.
#include "orbit/Topocentric.h"
#include "orbit/Sidereal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using orbit::Station;
using Vector3 = std::array<double, 3>;

constexpr double degree = std::numbers::pi / 180.0;
constexpr double julianDay = 2461397.25; // 2026-12-22T18:00Z

struct Frame {
    Vector3 east, north, up;
};

Frame localFrame(const Station& s) {
    const double lat = s.latitude * degree;
    const double lon = s.longitude * degree;
    return {{-std::sin(lon), std::cos(lon), 0.0},
            {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)},
            {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)}};
}

// An Earth-fixed point and velocity as the propagator would give them, in TEME.
orbit::StateVector inTeme(const Vector3& r, const Vector3& v) {
    const double theta = orbit::greenwichSiderealAngle(julianDay);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double w = orbit::earthRotationRate;
    // The inertial velocity holds the Earth's turning too.
    const Vector3 vi{v[0] - w * r[1], v[1] + w * r[0], v[2]};
    return {{c * r[0] - s * r[1], s * r[0] + c * r[1], r[2]},
            {c * vi[0] - s * vi[1], s * vi[0] + c * vi[1], vi[2]}};
}

Vector3 offset(const Vector3& from, const Vector3& direction, double km) {
    return {from[0] + km * direction[0], from[1] + km * direction[1], from[2] + km * direction[2]};
}

TEST(LookAngles, PointsInTheStationsOwnDirections) {
    const Station stations[] = {
        {52.2, 0.12, 20.0},  {90.0, 0.0, 0.0},     {-90.0, 45.0, 0.0},
        {-45.0, 180.0, 0.0}, {-45.0, -180.0, 0.0}, {0.0, -78.45, 2800.0},
    };
    for (const Station& station : stations) {
        SCOPED_TRACE(testing::Message() << station.latitude << "," << station.longitude);
        const Vector3 site = orbit::stationPosition(station);
        const Frame f = localFrame(station);
        struct Case {
            Vector3 direction;
            double azimuth, elevation;
        };
        const Case cases[] = {{f.up, -1, 90.0}, {f.north, 0.0, 0.0}, {f.east, 90.0, 0.0}};
        for (const Case& c : cases) {
            const orbit::LookAngles look =
                orbit::lookAngles(inTeme(offset(site, c.direction, 500.0), {}), station, julianDay);
            EXPECT_NEAR(look.elevation, c.elevation, 1e-7);
            EXPECT_NEAR(look.range, 500.0, 1e-7);
            if (c.azimuth >= 0) {
                EXPECT_NEAR(look.azimuth, c.azimuth, 1e-7);
            }
            EXPECT_NEAR(look.rangeRate, 0.0, 1e-9) << "at rest on the turning Earth";
        }
        // Moving straight away is a positive range rate; along the line of sight only.
        const Vector3 away = offset(site, f.up, 500.0);
        EXPECT_NEAR(orbit::lookAngles(inTeme(away, f.up), station, julianDay).rangeRate, 1.0, 1e-9);
        EXPECT_NEAR(orbit::lookAngles(inTeme(away, f.east), station, julianDay).rangeRate, 0.0,
                    1e-9);
    }
}

TEST(LookAngles, StationHeightIsAboveTheEllipsoid) {
    const Vector3 sea = orbit::stationPosition({0.0, 0.0, 0.0});
    const Vector3 high = orbit::stationPosition({0.0, 0.0, 1000.0});
    EXPECT_DOUBLE_EQ(sea[0], 6378.137);
    EXPECT_DOUBLE_EQ(high[0] - sea[0], 1.0);
    // The polar radius of WGS84.
    EXPECT_NEAR(orbit::stationPosition({90.0, 0.0, 0.0})[2], 6356.752314, 1e-6);
}

TEST(LookAngles, Ut1OffsetTurnsTheEarth) {
    const Station station{0.0, 0.0, 0.0};
    const Vector3 site = orbit::stationPosition(station);
    const orbit::StateVector above = inTeme(offset(site, localFrame(station).up, 500.0), {});
    // A second later the Earth has turned the station 15 arc-seconds east under the point.
    const orbit::LookAngles later = orbit::lookAngles(above, station, julianDay, 1.0);
    EXPECT_NEAR(later.azimuth, 270.0, 1e-3);
    EXPECT_NEAR(90.0 - later.elevation, 0.0042 * (6378.137 + 500.0) / 500.0, 5e-4);
}

} // namespace
