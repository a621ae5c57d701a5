// The wire trace, for troubleshooting a radio: every byte that goes to and comes from a port, as
// the line carries it, with the tick it went at. Bytes that follow one another closely in one
// direction on one port make a burst, written as a line (or more, for a long one): the tick of
// its first byte, the port, the direction, the bytes in hex and as text, in columns. Off until
// a sink is given; while off, nothing is kept and nothing is written.
#pragma once

#include "pc/EventQueue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pc {

class BiosDataArea;

// Where the trace's lines go (a file, on the host).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    // False when the line could not be written; the sink has said why (pc/EventLog.h).
    virtual bool write(std::string_view line) = 0;
};

class WireTrace {
public:
    enum class Direction : char { sent = '>', received = '<' };
    // A longer burst goes on in the lines below.
    static constexpr std::size_t maxBurst = 16;
    static constexpr std::string_view header =
        "# tick, port, > sent or < received, the bytes in hex, |the bytes as text|";

    WireTrace(EventQueue& events, const BiosDataArea& bios) : events_(events), bios_(bios) {}
    ~WireTrace();
    WireTrace(const WireTrace&) = delete;
    WireTrace& operator=(const WireTrace&) = delete;

    // Writes the header, then every burst, until `stop` or until the sink fails.
    void start(std::unique_ptr<TraceSink> sink);
    // Writes the burst in progress and turns the trace off.
    void stop();
    bool on() const { return sink_ != nullptr; }

    // One byte on the line of the port at `base`. The burst ends when the line stays quiet for
    // `quiet`.
    void record(uint16_t base, Direction direction, uint8_t byte, Time quiet);
    // Writes the burst in progress (at exit, or when a test looks).
    void flush();

    // The line of one burst.
    static std::string burstLine(uint32_t tick, std::string_view port, Direction direction,
                                 std::string_view bytes);

private:
    std::string portName(uint16_t base) const;
    bool continuesBurst(std::string_view port, Direction direction) const;
    void writeLine(std::string_view line);

    EventQueue& events_;
    const BiosDataArea& bios_;
    std::unique_ptr<TraceSink> sink_;
    std::string port_;
    Direction direction_ = Direction::sent;
    uint32_t tick_ = 0;
    std::string bytes_;
    EventQueue::Id quietEvent_ = 0;
};

} // namespace pc
