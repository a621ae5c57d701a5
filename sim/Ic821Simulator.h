// A simulated IC-821 or IC-910: a main and a sub band, each a tuning register that sits in one
// amateur band (2 m or 70 cm). Command 07h selects main (D0h) or sub (D1h) for the commands that
// follow, or exchanges the two (B0h). A band refuses a frequency outside the amateur band it
// sits in; the exchange is how to move it.
#pragma once

#include "sim/IcomSimulator.h"

namespace sim {

class Ic821Simulator : public IcomSimulator {
public:
    static constexpr uint8_t selectBand = 0x07;
    static constexpr uint8_t main = 0xD0;
    static constexpr uint8_t sub = 0xD1;
    static constexpr uint8_t exchange = 0xB0;

    Ic821Simulator(CivBus& bus, uint8_t address);

    Register& mainBand() { return main_; }
    Register& subBand() { return sub_; }
    const Register& mainBand() const { return main_; }
    const Register& subBand() const { return sub_; }
    bool subSelected() const { return subSelected_; }
    // The operator turns the dial of one band.
    void turnBandDial(bool subBand, int32_t hz);

    // The amateur band holding hz: 0 for none.
    static int amateurBand(uint32_t hz);

protected:
    Outcome modelCommand(uint8_t command, std::string_view data) override;
    Register& selected() override { return subSelected_ ? sub_ : main_; }
    bool tunable(uint32_t hz) const override;

private:
    Register main_{145900000, modeUsb};
    Register sub_{435900000, modeUsb};
    bool subSelected_ = false;
};

} // namespace sim
