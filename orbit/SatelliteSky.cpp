/*
 * Computes where a satellite stands in the station's sky and searches for its passes. at
 * propagates the elements to a time and converts the state to look angles; the search works on
 * heightAbove, the elevation less the required minimum, so that zero marks rise and set. nextPass
 * samples this height in steps, refines peaks and dips with turningPoint and the zero points with
 * crossing, and lets finish fill in the angles. A propagation error travels through the shared
 * reference argument, which stops the loops and voids the pass.
 */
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

// The propagator's epoch is a day number on the scale of days1950; subtracting the day number of
// UTC second 0 and multiplying by 86400 puts it on the scale of the other times here.
double SatelliteSky::epoch() const {
    return (sgp4_.epoch() - days1950(0.0)) * 86400.0;
}

SkyPosition SatelliteSky::at(double utcSeconds) {
    SkyPosition position;
    // The propagator takes minutes from the epoch, 1440 to the day; a time before the epoch gives
    // a negative number.
    const double minutes = (days1950(utcSeconds) - sgp4_.epoch()) * 1440.0;
    const Propagation p = sgp4_.propagate(minutes);
    position.error = p.error;
    if (p.error == PropagationError::none) {
        position.look = lookAngles(p.state, station_, julianDay(utcSeconds), ut1MinusUtc_);
    }
    return position;
}

// After a failure the -90 is only a placeholder that reads as below the horizon, so callers must
// test error. Success leaves error as it was, which preserves an earlier failure.
double SatelliteSky::heightAbove(double t, double minElevation, PropagationError& error) {
    const SkyPosition p = at(t);
    if (p.error != PropagationError::none) {
        error = p.error;
        return -90.0;
    }
    return p.look.elevation - minElevation;
}

// Bisection between a time when the satellite is below the minimum and one when it is not. The
// names refer to height and not to order in time: for a set, below is the later one, hence the
// absolute difference. Returning above gives a moment when the satellite is still up. With below =
// 100 and above = 120, a satellite up at 110 moves above to 110, and the next test is at 105.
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

SatelliteSky::Sample SatelliteSky::sample(double t, double minElevation, PropagationError& error) {
    return {t, heightAbove(t, minElevation, error)};
}

// Finds the highest point between a and b with sign 1, or the lowest with sign -1, by maximising
// the signed height. a must be the earlier time.
SatelliteSky::Sample SatelliteSky::turningPoint(double a, double b, double sign,
                                                double minElevation, PropagationError& error) {
    // Golden-section search: between two samples the trend turns once at most.
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    // The ratio is about 0.618, so a bracket from 0 to 40 is probed at about 15.28 and 24.72. If
    // the first is higher, the bracket shrinks to 0 to 24.72, whose upper probe is again 15.28.
    // One old value is thus reused and each round needs a single new propagation.
    double c = b - ratio * (b - a);
    double d = a + ratio * (b - a);
    double atC = sign * heightAbove(c, minElevation, error);
    double atD = sign * heightAbove(d, minElevation, error);
    while (b - a > crossingResolution && error == PropagationError::none) {
        if (atC > atD) {
            b = d;
            d = c;
            atD = atC;
            c = b - ratio * (b - a);
            atC = sign * heightAbove(c, minElevation, error);
        } else {
            a = c;
            c = d;
            atC = atD;
            d = a + ratio * (b - a);
            atD = sign * heightAbove(d, minElevation, error);
        }
    }
    // Sampled afresh, so the height returned carries its true sign even in a search for a dip.
    return sample(0.5 * (a + b), minElevation, error);
}

// Keeps the first error, including one left by the caller's crossing searches, and then gives no
// pass. The maximum is stored as true elevation, not as height above the minimum.
std::optional<Pass> SatelliteSky::finish(Pass pass, const Sample& top, PropagationError& error) {
    pass.culmination = top.t;
    const SkyPosition topAt = at(top.t);
    const SkyPosition riseAt = at(pass.rise);
    const SkyPosition setAt = at(pass.set);
    for (const SkyPosition* p : {&topAt, &riseAt, &setAt}) {
        if (error == PropagationError::none) {
            error = p->error;
        }
    }
    if (error != PropagationError::none) {
        return std::nullopt;
    }
    pass.maxElevation = topAt.look.elevation;
    pass.riseAzimuth = riseAt.look.azimuth;
    pass.setAzimuth = setAt.look.azimuth;
    return pass;
}

// An empty result with error none means that no pass was found before until. A satellite already
// up at from gets from as its rise, marked by upAtStart, because the search does not look back.
std::optional<Pass> SatelliteSky::nextPass(double from, double until, double minElevation,
                                           PropagationError& error) {
    error = PropagationError::none;
    Sample previous = sample(from, minElevation, error);
    std::optional<Sample> before; // the sample before `previous`
    Pass pass;
    pass.rise = from;
    pass.upAtStart = previous.height >= 0.0;
    bool up = pass.upAtStart;
    Sample top = previous; // the highest point of the pass so far
    while (error == PropagationError::none && previous.t < until) {
        // The last step is cut short, so the samples end exactly at until and the loop stops
        // there.
        const Sample next = sample(std::fmin(previous.t + searchStep, until), minElevation, error);
        if (error != PropagationError::none) {
            break;
        }
        // A turn seen at previous can lie on either side of it, so the search covers before to
        // next. In the first round there is no earlier sample, and only previous to next is
        // searched.
        const double bracket = before ? before->t : previous.t;
        // Where the trend turns, the samples may miss the highest point, a pass shorter than
        // the step, or a dip below the minimum between two passes.
        const bool peak = before
                              ? previous.height > before->height && previous.height >= next.height
                              : next.height < previous.height;
        const bool dip =
            before && previous.height < before->height && previous.height <= next.height;
        if (peak) {
            const Sample highest = turningPoint(bracket, next.t, 1.0, minElevation, error);
            // During a pass a refined peak only improves the culmination; the set is still to be
            // found.
            if (up && highest.height > top.height) {
                top = highest;
            } else if (!up && highest.height >= 0.0) {
                // All the samples around this peak are below the minimum, so the whole pass lies
                // between them. Heights of -0.4, -0.1 and -0.3 at 0, 20 and 40 seconds with a peak
                // of 0.05 at 22 put the rise between 0 and 22 and the set between 22 and 40.
                pass.rise = crossing(bracket, highest.t, minElevation, error);
                pass.set = crossing(next.t, highest.t, minElevation, error);
                return finish(pass, highest, error);
            }
        } else if (up && dip) {
            const Sample lowest = turningPoint(bracket, next.t, -1.0, minElevation, error);
            if (lowest.height < 0.0) {
                // The bracket's start is up, since it is higher than previous, which is itself
                // part of the pass. The pass ends on the way into the dip, and the climb out of it
                // is left to the next search.
                pass.set = crossing(lowest.t, bracket, minElevation, error);
                return finish(pass, top, error);
            }
        }
        if (!up && next.height >= 0.0) {
            // previous is below the minimum and next is not, so the rise lies between them. The
            // highest point starts over here, because top may still hold a sample from before the
            // rise.
            pass.rise = crossing(previous.t, next.t, minElevation, error);
            top = next;
            up = true;
        } else if (up && next.height < 0.0) {
            // The arguments are reversed compared with the rise, as the later sample is now the
            // one below.
            pass.set = crossing(next.t, previous.t, minElevation, error);
            return finish(pass, top, error);
        } else if (up && next.height > top.height) {
            top = next;
        }
        before = previous;
        previous = next;
    }
    // Reaching the end of the search while below the minimum means no pass; an error voids even a
    // pass under way.
    if (error != PropagationError::none || !up) {
        return std::nullopt;
    }
    // A satellite that never sets (a geostationary one) has its pass end with the search.
    pass.set = until;
    return finish(pass, top, error);
}

} // namespace orbit
