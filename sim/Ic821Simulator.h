// A simulated IC-821 or IC-910: a main and a sub band, each a tuning register that sits in one
// amateur band (2 m or 70 cm). Command 07h selects main (D0h) or sub (D1h) for the commands that
// follow, or exchanges the two (B0h); 00h and 01h pick the VFO A or B that the selected band
// works on. A band refuses a frequency outside the amateur band it sits in; the
// exchange is how to move it. Satellite mode (1Ah 07h), split (0Fh) and the transmitter (1Ch 00h)
// are switched and read back.
#pragma once

#include "sim/IcomSimulator.h"

namespace sim {

class Ic821Simulator : public IcomSimulator {
public:
    static constexpr uint8_t selectBand = 0x07;
    static constexpr uint8_t main = 0xD0;
    static constexpr uint8_t sub = 0xD1;
    static constexpr uint8_t exchange = 0xB0;
    static constexpr uint8_t vfoA = 0x00;
    static constexpr uint8_t vfoB = 0x01;
    static constexpr uint8_t split = 0x0F;
    static constexpr uint8_t settings = 0x1A;
    static constexpr uint8_t satelliteSetting = 0x07;
    static constexpr uint8_t transmitter = 0x1C;
    static constexpr uint8_t transmitSetting = 0x00;

    Ic821Simulator(CivBus& bus, uint8_t address);

    // The VFO each band works on.
    Register& mainBand() { return main_.inUse(); }
    Register& subBand() { return sub_.inUse(); }
    const Register& mainBand() const { return main_.vfos[main_.vfo]; }
    const Register& subBand() const { return sub_.vfos[sub_.vfo]; }
    // The band that works in hz's amateur band, wherever the exchange has put it: the one a
    // station hears on for a downlink at hz.
    const Register& bandOn(uint32_t hz) const;
    bool subSelected() const { return subSelected_; }
    bool satellite() const { return satellite_; }
    bool splitOn() const { return split_; }
    bool transmitting() const { return transmitting_; }
    void key(bool transmitting) { transmitting_ = transmitting; }
    // The operator turns the dial of one band.
    void turnBandDial(bool onSub, int32_t hz);

    // The amateur band holding hz: 0 for none.
    static int amateurBand(uint32_t hz);

protected:
    Outcome modelCommand(uint8_t command, std::string_view data) override;
    Register& selected() override { return selectedBand().inUse(); }
    bool tunable(uint32_t hz) const override;

private:
    struct Band {
        Register vfos[2];
        int vfo = 0; // 0 A, 1 B
        Register& inUse() { return vfos[vfo]; }
    };
    Band& selectedBand() { return subSelected_ ? sub_ : main_; }
    Outcome bandCommand(std::string_view data);
    // A switch that a command with its subcommand reads (no more data) or sets (00h or 01h).
    Outcome switchCommand(uint8_t command, std::string_view subcommand, std::string_view data,
                          bool& on);

    Band main_{{{145900000, modeUsb}, {145900000, modeUsb}}};
    Band sub_{{{435900000, modeUsb}, {435900000, modeUsb}}};
    bool subSelected_ = false;
    bool satellite_ = false;
    bool split_ = false;
    bool transmitting_ = false;
};

} // namespace sim
