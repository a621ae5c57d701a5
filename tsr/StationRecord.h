// What the tuner told each radio and what the receiver read back, kept for the station status
// call; the drivers keep the same in their radios' own units. Filling a status record copies it
// with what the plans and the radios' watches say at that moment, and waits for nothing.
#pragma once

#include "api/StationStatus.h"
#include "config/ModeConfig.h"
#include "radio/RadioBinding.h"
#include "tsr/DopplerContext.h"

#include <cstdint>

class StationRecord {
public:
    // A selection was built: the radios' types and ports and the downlink as selected.
    void selected(const ModeConfig& mode, const DopplerContext& doppler);
    // The names it was selected by: the satellite's as asked for, its section's mode word.
    void named(const char* satellite, const char* modeName);
    // Halted: nothing is selected.
    void clear();
    void velocityTaken(double v);
    void rxCommanded(api::RadioRole role, double hz);
    void txCommanded(api::RadioRole role, double hz);
    void rxModeCommanded(api::RadioRole role, uint16_t mode);
    void txModeCommanded(api::RadioRole role, uint16_t mode);
    // The receiver reported the operator's dial `hz`.
    void retunedTo(double hz);
    // The receiver reported the dial it was last sent to.
    void readBackUnchanged();
    void readBackMode(uint16_t mode);

    // `radios` by role (tx may be rx); each null when nothing is selected, `doppler` too.
    void fill(api::StationStatus& out, uint16_t state, const DopplerContext* doppler,
              const RadioBinding* const (&radios)[api::roleCount]) const;

private:
    api::RadioStatus& radio(api::RadioRole role) { return kept.radios[role]; }

    api::StationStatus kept{};
};
