// SGP4/SDP4: the satellite's position and velocity in the true-equator, mean-equinox frame
// (TEME) at a time after its element set's epoch, with the WGS72 constants the element sets
// are fitted with. Written after Vallado, Crawford, Hujsak and Kelso, "Revisiting Spacetrack
// Report #3" (AIAA 2006-6753); orbits of 225 minutes or more take the deep-space terms.
#pragma once

#include "orbit/DeepSpace.h"
#include "elements/TwoLineElements.h"

#include <array>
#include <cstdint>

namespace orbit {

// The propagator's error codes.
enum class PropagationError : uint8_t {
    none = 0,
    meanEccentricity = 1,      // mean eccentricity out of [-0.001, 1)
    meanMotion = 2,            // mean motion not above zero
    perturbedEccentricity = 3, // eccentricity out of [0, 1] after the deep-space terms
    semiLatusRectum = 4,       // semi-latus rectum below zero
    decayed = 6,               // the orbit is below the Earth's surface
};

// Text naming an error, for the messages of the commands.
const char* propagationErrorText(PropagationError error);

struct StateVector {
    std::array<double, 3> position{}; // km
    std::array<double, 3> velocity{}; // km/s
};

struct Propagation {
    PropagationError error = PropagationError::none;
    StateVector state; // meaningful only without an error
};

class Sgp4 {
public:
    explicit Sgp4(const TwoLineElements& elements);

    // The error of the propagation to the epoch, made when the set is taken in.
    PropagationError initError() const { return initError_; }
    // Days since 1950 January 0.0 UTC.
    double epoch() const { return epoch_; }
    bool isDeepSpace() const { return deepSpace_; }

    // The deep-space resonance integrator keeps its state between calls.
    Propagation propagate(double minutesSinceEpoch);

private:
    void initialise();
    void initialiseDrag(double sfour, double tsi, double ao);

    // Mean elements at epoch, radians and radians/minute.
    double bstar_, ecco_, argpo_, inclo_, mo_, noKozai_, nodeo_;
    double epoch_;

    double noUnkozai_ = 0;
    double gsto_ = 0;
    bool simplified_ = false;
    bool deepSpace_ = false;
    PropagationError initError_ = PropagationError::none;

    // Secular and drag coefficients.
    double aycof_ = 0, con41_ = 0, cc1_ = 0, cc4_ = 0, cc5_ = 0, d2_ = 0, d3_ = 0, d4_ = 0;
    double delmo_ = 0, eta_ = 0, argpdot_ = 0, omgcof_ = 0, sinmao_ = 0;
    double t2cof_ = 0, t3cof_ = 0, t4cof_ = 0, t5cof_ = 0;
    double x1mth2_ = 0, x7thm1_ = 0, mdot_ = 0, nodedot_ = 0, xlcof_ = 0, xmcof_ = 0, nodecf_ = 0;

    DeepSpace deep_;
};

} // namespace orbit
