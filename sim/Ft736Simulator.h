// A simulated Yaesu FT-736: it takes five-byte CAT commands (four parameter bytes, then the
// opcode) and never answers. Until CAT is switched on it ignores everything, as after power-up.
// It shows its receive and transmit frequencies and modes; without satellite mode both follow
// the one main VFO.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class Ft736Simulator {
public:
    using Frame = std::array<uint8_t, 5>;

    struct Vfo {
        uint32_t hz = 0;
        // the radio's mode byte: 0x00 LSB, 0x01 USB, 0x02 CW, 0x08 FM, 0x82 CW-N, 0x88 FM-N
        uint8_t mode = 0x01;
        bool operator==(const Vfo&) const = default;
    };

    void receive(uint8_t byte);
    // Power off and on: CAT and satellite mode off, the dial as it was.
    void powerCycle();
    // Switched off, the radio takes nothing; switched on again it starts as after powerCycle.
    void setPowered(bool on);

    bool catOn() const { return catOn_; }
    bool satellite() const { return satellite_; }
    const Vfo& receiver() const { return satellite_ ? rx_ : main_; }
    const Vfo& transmitter() const { return satellite_ ? tx_ : main_; }
    // Every command taken while CAT was on, in order of arrival.
    const std::vector<Frame>& frames() const { return frames_; }
    void clearFrames() { frames_.clear(); }

    // The front panel: "rx 435.850000 USB | tx 145.900000 USB SAT", "CAT off" or "off".
    std::string view() const;

    // The frequency a command's packed BCD field holds; a first digit above 9 counts as its
    // value (C9h: 1,290 MHz), as the radio reads its 1.2 GHz band.
    static uint32_t frequencyOf(const Frame& frame);
    // Null for a byte that is none of the radio's modes.
    static const char* modeName(uint8_t modeByte);

private:
    void execute(const Frame& frame);
    static void setMode(Vfo& vfo, uint8_t modeByte);

    Frame pending_{};
    std::size_t filled_ = 0;
    bool powered_ = true;
    bool catOn_ = false;
    bool satellite_ = false;
    Vfo main_{145900000, 0x01};
    Vfo rx_{435850000, 0x01};
    Vfo tx_{145900000, 0x01};
    std::vector<Frame> frames_;
};

} // namespace sim
