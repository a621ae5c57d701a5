// A CAT radio with VFO A and VFO B, one of them in use, and split: with split on, the radio
// transmits on the VFO not in use. The FT-817 and the FT-100 are built so.
#pragma once

#include "sim/CatSimulator.h"

namespace sim {

class SplitCatSimulator : public CatSimulator {
public:
    struct Dial {
        Vfo a;
        Vfo b;
        int inUse = 0; // 0 A, 1 B
        bool split = false;
        bool operator==(const Dial&) const = default;
    };

    // The main dial moves the VFO in use; the transmit knob the VFO that transmits.
    void turnDial(int32_t hz) override;
    void turnTransmitDial(int32_t hz) override;
    // Back on VFO A, split off.
    void powerCycle() override;
    // "A 145.900000 FM | B 435.800000 FM | rx A tx B", then SPLIT and TRANSMIT.
    std::string view() const override;

    const Dial& dial() const { return dial_; }
    void setDial(const Dial& dial) { dial_ = dial; }
    int transmitVfo() const { return dial_.split ? 1 - dial_.inUse : dial_.inUse; }

protected:
    explicit SplitCatSimulator(Transmit transmit);
    virtual const char* modeLabel(uint8_t mode) const = 0;
    Vfo& vfo(int index) { return index == 0 ? dial_.a : dial_.b; }
    // The VFO the radio works on now: the transmitting one while it transmits.
    Vfo& working() { return vfo(transmitting() ? transmitVfo() : dial_.inUse); }
    Dial& panel() { return dial_; }

private:
    std::string vfoView(const Vfo& v) const;

    Dial dial_;
};

} // namespace sim
