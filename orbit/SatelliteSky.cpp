#include "orbit/SatelliteSky.h"

#include "orbit/UtcTime.h"

#include <cmath>

namespace orbit {

namespace {

// Short enough that no pass worth the name falls between two samples.
constexpr double searchStep = 20.0;
constexpr double crossingResolution = 0.05;

} // namespace

SatelliteSky::SatelliteSky(const TwoLineElements& elements, const Station& station,
                           double ut1MinusUtc)
    : elements_(elements), sgp4_(elements), station_(station), ut1MinusUtc_(ut1MinusUtc) {}

double SatelliteSky::epoch() const {
    return (sgp4_.epoch() - days1950(0.0)) * 86400.0;
}

SkyPosition SatelliteSky::at(double utcSeconds) {
    SkyPosition position;
    const double minutes = (days1950(utcSeconds) - sgp4_.epoch()) * 1440.0;
    const Propagation p = sgp4_.propagate(minutes);
    position.error = p.error;
    if (p.error == PropagationError::none) {
        position.look = lookAngles(p.state, station_, julianDay(utcSeconds), ut1MinusUtc_);
    }
    return position;
}

double SatelliteSky::heightAbove(double t, double minElevation, PropagationError& error) {
    const SkyPosition p = at(t);
    if (p.error != PropagationError::none) {
        error = p.error;
        return -90.0;
    }
    return p.look.elevation - minElevation;
}

double SatelliteSky::crossing(double below, double above, double minElevation,
                              PropagationError& error) {
    while (std::fabs(above - below) > crossingResolution && error == PropagationError::none) {
        const double middle = 0.5 * (below + above);
        if (heightAbove(middle, minElevation, error) >= 0.0) {
            above = middle;
        } else {
            below = middle;
        }
    }
    return above;
}

double SatelliteSky::culmination(double rise, double set, PropagationError& error) {
    // Golden-section search: the elevation has one maximum within a pass.
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = rise;
    double b = set;
    while (b - a > crossingResolution && error == PropagationError::none) {
        const double c = b - ratio * (b - a);
        const double d = a + ratio * (b - a);
        if (heightAbove(c, 0.0, error) > heightAbove(d, 0.0, error)) {
            b = d;
        } else {
            a = c;
        }
    }
    return 0.5 * (a + b);
}

std::optional<Pass> SatelliteSky::nextPass(double from, double until, double minElevation,
                                           PropagationError& error) {
    error = PropagationError::none;
    double previous = from;
    bool up = heightAbove(from, minElevation, error) >= 0.0;
    double rise = from;
    for (double t = from; error == PropagationError::none;) {
        if (!up && t >= until) {
            return std::nullopt;
        }
        previous = t;
        t = std::fmin(t + searchStep, until);
        // A satellite that never sets (a geostationary one) has its pass end with the search.
        const bool nowUp = t < until && heightAbove(t, minElevation, error) >= 0.0;
        if (error != PropagationError::none) {
            break;
        }
        if (!up && nowUp) {
            rise = crossing(previous, t, minElevation, error);
        } else if (up && !nowUp) {
            Pass pass;
            pass.rise = rise;
            pass.set = t < until ? crossing(t, previous, minElevation, error) : until;
            pass.culmination = culmination(pass.rise, pass.set, error);
            const SkyPosition top = at(pass.culmination);
            const SkyPosition riseAt = at(pass.rise);
            const SkyPosition setAt = at(pass.set);
            if (error != PropagationError::none) {
                break;
            }
            pass.maxElevation = top.look.elevation;
            pass.riseAzimuth = riseAt.look.azimuth;
            pass.setAzimuth = setAt.look.azimuth;
            return pass;
        }
        up = nowUp;
    }
    return std::nullopt;
}

} // namespace orbit
