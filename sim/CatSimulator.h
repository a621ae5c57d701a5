// A radio that speaks Yaesu CAT: every command is five bytes, four parameters and an opcode,
// with no start or end mark, and replies are raw bytes. It knows nothing of how its bytes
// travel: it is given each byte it receives and hands every reply to `Transmit`. A model says
// what each opcode does. Given a clock, it drops a command left unfinished by a pause between its
// bytes, as the radios do, so that a command cut short does not shift every later one.
#pragma once

#include "pc/EventQueue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

class CatSimulator {
public:
    using Transmit = std::function<void(std::string_view reply)>;
    using Frame = std::array<uint8_t, 5>;
    using Clock = std::function<pc::Time()>;

    // A command's bytes follow one another at the line's rate; a gap of a timer tick is a pause.
    static constexpr pc::Time commandPause = 65536;
    // A frequency field: eight BCD digits of 10 Hz, two a byte.
    static constexpr std::size_t frequencyBytes = 4;

    struct Vfo {
        uint32_t hz = 0;
        uint8_t mode = 0; // the model's own mode byte
        bool operator==(const Vfo&) const = default;
    };

    explicit CatSimulator(Transmit transmit);
    virtual ~CatSimulator() = default;
    CatSimulator(const CatSimulator&) = delete;
    CatSimulator& operator=(const CatSimulator&) = delete;

    void receive(uint8_t byte);
    // The time each byte arrives, and the gap that is a pause; without a clock no pause is ever
    // seen.
    void setClock(Clock clock, pc::Time pause = commandPause) {
        clock_ = std::move(clock);
        pause_ = pause;
    }

    // The operator's hands: the main dial, the knob of the VFO that transmits, the key.
    virtual void turnDial(int32_t hz) = 0;
    virtual void turnTransmitDial(int32_t hz) = 0;
    void key(bool transmitting) { transmitting_ = transmitting; }
    // A radio switched off or a cable pulled: nothing is taken in, nothing answers; a command
    // cut in two is lost.
    void setSilent(bool silent);
    // Switched off and on again: the dials stay, every setting of the computer is gone.
    virtual void powerCycle() = 0;
    // What the front panel shows, in one line.
    virtual std::string view() const = 0;

    bool transmitting() const { return transmitting_; }
    // Every command taken, in order of arrival.
    const std::vector<Frame>& commands() const { return commands_; }
    void clearCommands() { commands_.clear(); }

    // The name of a mode byte as the FT-817 and FT-847 number their modes; null for a byte
    // that is none.
    static const char* modeName(uint8_t mode);
    // "145.900000": megahertz with six decimals.
    static std::string megahertz(uint32_t hz);
    // The 10 Hz count of a most-significant-first BCD field in hertz; false when a nibble is
    // not a digit.
    static bool hertzOf(const uint8_t* field, uint32_t& hz);
    // `hz` as a most-significant-first BCD field followed by `mode`: a frequency reply.
    static std::string frequencyReply(uint32_t hz, uint8_t mode);

protected:
    virtual void execute(const Frame& frame) = 0;
    void reply(std::string_view bytes) { transmit_(bytes); }
    static void turn(Vfo& vfo, int32_t hz);

private:
    // Drops the bytes of a command older than a pause.
    void dropAfterPause();

    Transmit transmit_;
    Clock clock_;
    pc::Time pause_ = commandPause;
    Frame pending_{};
    std::size_t count_ = 0;
    pc::Time lastByteAt_ = 0;
    bool silent_ = false;
    bool transmitting_ = false;
    std::vector<Frame> commands_;
};

} // namespace sim
