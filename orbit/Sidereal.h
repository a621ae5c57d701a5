// Earth rotation: Greenwich mean sidereal angle (IAU 1982) and the Earth's rotation rate.
#pragma once

namespace orbit {

// Julian day of 1950 January 0.0, the propagator's time origin.
inline constexpr double julianDay1950 = 2433281.5;

// Radians per second, as the Earth turns against the equinox.
inline constexpr double earthRotationRate = 7.292115146706979e-5;

// The mean sidereal angle at Greenwich, radians in [0, 2 pi), at a Julian day of UT1.
double greenwichSiderealAngle(double julianDayUt1);

} // namespace orbit
