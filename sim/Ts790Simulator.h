// A simulated TS-790: two bands, each with its own VFO A and B, of which one band at a time is
// under control ("DC0" the first, "DC1" the second). The Kenwood text of the controlled band is
// the common one; "FN" picks the VFO a band works on, "LK" locks the dial, and the "IF" record
// shows the transmit side while the radio transmits. The first band transmits.
#pragma once

#include "sim/KenwoodSimulator.h"

namespace sim {

class Ts790Simulator : public KenwoodSimulator {
public:
    static constexpr int transmitBand = 0;
    static constexpr int receiveBand = 1;

    explicit Ts790Simulator(Transmit transmit);

    // The dial of the controlled band moves, unless the dial is locked.
    void turnDial(int32_t hz) override;
    void key(bool transmitting) override;
    // The operator retunes the transmit band's VFO in use.
    void turnTransmitDial(int32_t hz);

    const Dial& band(int index) const;
    void setBand(int index, const Dial& dial);
    int controlledBand() const { return controlled_; }
    bool locked() const { return locked_; }
    bool transmitting() const { return transmitting_; }

protected:
    Outcome modelCommand(std::string_view word, std::string_view parameters) override;
    std::string_view identity() const override { return "007"; }

private:
    bool controlCommand(std::string_view parameters);
    bool functionCommand(std::string_view parameters);
    bool lockCommand(std::string_view parameters);
    bool modeCommand(std::string_view parameters);
    bool statusQuery(std::string_view parameters);
    Dial& bandDial(int index);
    static Vfo& inUse(Dial& dial) { return dial.receiveVfo == 0 ? dial.a : dial.b; }

    // The band not under control; the controlled one is the common panel.
    Dial other_;
    int controlled_ = transmitBand;
    bool locked_ = false;
    bool transmitting_ = false;
};

} // namespace sim
