// Where a satellite stands in a station's sky: the TEME state turned into the Earth-fixed frame
// through the sidereal angle, then azimuth, elevation, range and range rate from a station on
// the WGS84 ellipsoid.
#pragma once

#include "orbit/Sgp4.h"

namespace orbit {

struct Station {
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive
    double height = 0;    // metres above the ellipsoid
};

struct LookAngles {
    double azimuth = 0;   // degrees from north through east, [0, 360)
    double elevation = 0; // degrees
    double range = 0;     // km
    double rangeRate = 0; // km/s, positive when the satellite recedes
};

// The velocity the tuner takes: range rate over the speed of light, positive when receding.
inline double velocityOf(const LookAngles& look) {
    return look.rangeRate * 1000.0 / 299792458.0;
}

// Earth-fixed position of the station, km.
std::array<double, 3> stationPosition(const Station& station);

// The look angles of a TEME state at a Julian day of UTC; UT1 - UTC in seconds turns the Earth.
LookAngles lookAngles(const StateVector& teme, const Station& station, double julianDayUtc,
                      double ut1MinusUtc = 0.0);

} // namespace orbit
