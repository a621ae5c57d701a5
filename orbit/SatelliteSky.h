// One satellite seen from one station: its element set's propagator and the station's look
// angles at a time of UTC, and the passes above an elevation.
#pragma once

#include "orbit/Sgp4.h"
#include "orbit/Topocentric.h"
#include "elements/TwoLineElements.h"

#include <optional>

namespace orbit {

struct SkyPosition {
    PropagationError error = PropagationError::none;
    LookAngles look; // meaningful only without an error
};

struct Pass {
    double rise = 0, culmination = 0, set = 0; // UTC seconds
    double maxElevation = 0;
    double riseAzimuth = 0, setAzimuth = 0;
    bool upAtStart = false; // already above the minimum where the search began: `rise` is that
};

class SatelliteSky {
public:
    SatelliteSky(const TwoLineElements& elements, const Station& station, double ut1MinusUtc);

    const TwoLineElements& elements() const { return elements_; }
    PropagationError initError() const { return sgp4_.initError(); }
    // The element set's epoch, UTC seconds.
    double epoch() const;

    SkyPosition at(double utcSeconds);

    // The first pass above `minElevation` between `from` and `until`: a pass under way at
    // `from` rises there and is marked so, one still up at `until` sets there. Its culmination
    // is the highest of all its peaks. Empty when there is none, or the propagation failed
    // (`error` says which).
    std::optional<Pass> nextPass(double from, double until, double minElevation,
                                 PropagationError& error);

private:
    struct Sample {
        double t = 0;
        double height = 0; // above the minimum
    };

    // The elevation above the minimum; -90 when the propagation failed.
    double heightAbove(double t, double minElevation, PropagationError& error);
    Sample sample(double t, double minElevation, PropagationError& error);
    // The crossing of the minimum between a time below and a time above it (or the reverse).
    double crossing(double below, double above, double minElevation, PropagationError& error);
    // The highest (`sign` 1) or lowest (-1) point between two times around one turn of the
    // elevation's trend.
    Sample turningPoint(double a, double b, double sign, double minElevation,
                        PropagationError& error);
    std::optional<Pass> finish(Pass pass, const Sample& top, PropagationError& error);

    TwoLineElements elements_;
    Sgp4 sgp4_;
    Station station_;
    double ut1MinusUtc_;
};

} // namespace orbit
