// A simulated TS-2000. Besides the common Kenwood text it has satellite mode ("SA"), in which
// VFO A receives and VFO B transmits and the front panel controls one of the two, a dial lock
// ("LK"), and RIT and XIT switches ("RT", "XT"). Every query has an answer of known length and
// anything it does not understand gets the two bytes "?;".
#pragma once

#include "sim/KenwoodSimulator.h"

#include <string>

namespace sim {

class Ts2000Simulator : public KenwoodSimulator {
public:
    explicit Ts2000Simulator(Transmit transmit);

    // The dial moves the VFO under control, unless the dial is locked.
    void turnDial(int32_t hz) override;
    // The operator retunes the transmit VFO (VFO B in satellite mode).
    void turnTransmitDial(int32_t hz);

    bool satellite() const { return satellite_[0] == '1'; }
    bool locked() const { return locked_; }

protected:
    Outcome modelCommand(std::string_view word, std::string_view parameters) override;
    std::string_view identity() const override { return "019"; }

private:
    bool satelliteCommand(std::string_view parameters);
    bool lockCommand(std::string_view parameters);
    bool controlOnTransmit() const { return satellite_[3] == '1'; }

    // The seven flags of "SA": the first turns satellite mode on, the fourth gives the panel
    // the transmit VFO; the others are kept as given.
    std::string satellite_ = "0000000";
    bool locked_ = false;
};

} // namespace sim
