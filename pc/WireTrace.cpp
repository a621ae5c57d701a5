/*
 * Gathers the bytes of one port and direction into a burst and hands it to the sink as one
 * formatted line. `record` either adds to the burst in progress or flushes it and starts another,
 * and each recorded byte moves a quiet-time event that flushes as well. A burst leaves only
 * through `flush`, so `stop` calls it while the sink is still there.
 */
#include "pc/WireTrace.h"

#include "pc/BiosDataArea.h"

#include <algorithm>

namespace pc {

namespace {
constexpr char hexDigits[] = "0123456789ABCDEF";
constexpr uint8_t firstPrintable = 0x20;
constexpr uint8_t lastPrintable = 0x7E;
} // namespace

WireTrace::~WireTrace() {
    // The quiet event's callback holds `this`, so it must be cancelled before the object goes;
    // `stop` does that through `flush`.
    stop();
}

void WireTrace::start(std::unique_ptr<TraceSink> sink) {
    // A trace already running gets its last burst into its own sink before the new one takes over.
    stop();
    sink_ = std::move(sink);
    writeLine(header);
}

void WireTrace::stop() {
    flush();
    sink_.reset();
}

bool WireTrace::continuesBurst(std::string_view port, Direction direction) const {
    return !bytes_.empty() && bytes_.size() < maxBurst && direction == direction_ && port == port_;
}

// Named as the operator knows the port: by its COM or LPT number when the BIOS lists it.
std::string WireTrace::portName(uint16_t base) const {
    for (int n = 1; n <= 4; ++n) {
        if (bios_.comBase(n) == base) {
            return "COM" + std::to_string(n);
        }
    }
    for (int n = 1; n <= 3; ++n) {
        if (bios_.lptBase(n) == base) {
            return "LPT" + std::to_string(n);
        }
    }
    std::string name = "port ";
    // Four hex digits, highest first: 0x03E0 becomes "port 03E0h".
    for (int shift = 12; shift >= 0; shift -= 4) {
        name += hexDigits[(base >> shift) & 0x0F];
    }
    return name + 'h';
}

void WireTrace::record(uint16_t base, Direction direction, uint8_t byte, Time quiet) {
    if (!on()) {
        return;
    }
    const std::string port = portName(base);
    if (!continuesBurst(port, direction)) {
        flush();
        port_ = port;
        direction_ = direction;
        tick_ = bios_.dword(BiosDataArea::tickCount);
    }
    bytes_.push_back(static_cast<char>(byte));
    // Only the newest byte's event may stand, or an earlier one would cut the burst short.
    events_.cancel(quietEvent_);
    quietEvent_ = events_.at(events_.now() + quiet, [this] { flush(); });
}

void WireTrace::flush() {
    events_.cancel(quietEvent_);
    quietEvent_ = 0;
    if (bytes_.empty()) {
        return;
    }
    const std::string line = burstLine(tick_, port_, direction_, bytes_);
    bytes_.clear();
    writeLine(line);
}

void WireTrace::writeLine(std::string_view line) {
    // A trace that cannot be written is given up; the machine runs on without it.
    if (sink_ && !sink_->write(line)) {
        sink_.reset();
    }
}

std::string WireTrace::burstLine(uint32_t tick, std::string_view port, Direction direction,
                                 std::string_view bytes) {
    std::string tickText = std::to_string(tick);
    constexpr std::size_t tickWidth = 10; // a 32-bit count
    // Padded on the left so that ticks end in one column: 1234 gets six spaces.
    std::string line(tickWidth > tickText.size() ? tickWidth - tickText.size() : 0, ' ');
    line += tickText;
    line += ' ';
    line += port;
    line += ' ';
    line += static_cast<char>(direction);
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        line += ' ';
        line += hexDigits[byte >> 4];
        line += hexDigits[byte & 0x0F];
        text += byte >= firstPrintable && byte <= lastPrintable ? c : '.';
    }
    // The text column stands in the same place on every line.
    line.append(3 * (maxBurst - std::min(bytes.size(), maxBurst)), ' ');
    // A burst of three bytes has 3 * 13 = 39 spaces of padding before this.
    line += "  |" + text + "|";
    return line;
}

} // namespace pc
