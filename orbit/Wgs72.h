// The WGS72 Earth the element sets are fitted with.
#pragma once

#include <cmath>

namespace orbit::wgs72 {

inline constexpr double mu = 398600.8;       // km^3/s^2
inline constexpr double radiusKm = 6378.135; // equatorial radius
inline const double xke = 60.0 / std::sqrt(radiusKm * radiusKm * radiusKm / mu); // er^1.5/min
inline constexpr double j2 = 0.001082616;
inline constexpr double j3 = -0.00000253881;
inline constexpr double j4 = -0.00000165597;
inline constexpr double j3oj2 = j3 / j2;

} // namespace orbit::wgs72
