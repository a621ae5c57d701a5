// A simulated FT-847. It takes no command but "CAT on" until CAT is on. Besides the main VFO it
// has satellite mode, in which the satellite receive VFO hears and the satellite transmit VFO
// sends, each with its own commands; those commands are passed over outside satellite mode, and
// the main VFO's settings inside it. Each VFO read answers five bytes, the frequency and the mode
// byte; the main VFO is read in either mode. The receive and transmit status reads answer a byte:
// bit 7 is squelch closed or PTT off, the low bits the meter.
#pragma once

#include "sim/CatSimulator.h"

namespace sim {

class Ft847Simulator : public CatSimulator {
public:
    // Mode bytes; bit 7 marks a narrow filter.
    static constexpr uint8_t modeLsb = 0x00;
    static constexpr uint8_t modeUsb = 0x01;
    static constexpr uint8_t modeCw = 0x02;
    static constexpr uint8_t modeFm = 0x08;
    static constexpr uint8_t narrow = 0x80;

    struct Panel {
        Vfo main;
        Vfo satelliteRx;
        Vfo satelliteTx;
        bool operator==(const Panel&) const = default;
    };

    explicit Ft847Simulator(Transmit transmit);

    // The main dial moves the main VFO, or the receive VFO in satellite mode; the sub dial the
    // transmit VFO in satellite mode.
    void turnDial(int32_t hz) override;
    void turnTransmitDial(int32_t hz) override;
    void powerCycle() override;
    std::string view() const override;

    const Panel& panel() const { return panel_; }
    void setPanel(const Panel& panel) { panel_ = panel; }
    bool catOn() const { return cat_; }
    bool satellite() const { return satellite_; }

protected:
    void execute(const Frame& frame) override;

private:
    // The VFO the opcode's high nibble names (0 main, 1 satellite receive, 2 satellite
    // transmit), or null when it does not work now.
    Vfo* vfoOf(uint8_t opcode);
    static bool validMode(uint8_t mode);
    void replyByte(uint8_t byte);

    Panel panel_;
    bool cat_ = false;
    bool satellite_ = false;
};

} // namespace sim
