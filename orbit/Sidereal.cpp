/*
 * Computes the Greenwich sidereal angle from a cubic in Julian centuries since J2000.
 */
#include "orbit/Sidereal.h"

#include <cmath>
#include <numbers>

namespace orbit {

double greenwichSiderealAngle(double julianDayUt1) {
    constexpr double twoPi = 2.0 * std::numbers::pi;
    const double tut1 = (julianDayUt1 - 2451545.0) / 36525.0;
    // Seconds of time; 240 of them make a degree.
    const double seconds = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                           (876600.0 * 3600.0 + 8640184.812866) * tut1 + 67310.54841;
    double angle = std::fmod(seconds * (std::numbers::pi / 180.0) / 240.0, twoPi);
    // fmod keeps the sign, and dates well before 2000 give a negative angle.
    if (angle < 0.0) {
        angle += twoPi;
    }
    return angle;
}

} // namespace orbit
