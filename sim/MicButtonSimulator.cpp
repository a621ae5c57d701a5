/*
 * Counts button presses from successive data-line values and derives the dial from the counts.
 */
#include "sim/MicButtonSimulator.h"

#include <cstdio>

namespace sim {

void MicButtonSimulator::dataLines(uint8_t value) {
    // Only rising bits count: writing 0x01 twice steps once, and the line must drop before it can
    // step again.
    const uint8_t pressed = value & static_cast<uint8_t>(~lines_);
    lines_ = value;
    // Both buttons at once: the microphone's switch takes neither.
    if ((pressed & (upLine | downLine)) == upLine) {
        ++ups_;
    } else if ((pressed & (upLine | downLine)) == downLine) {
        ++downs_;
    }
}

uint32_t MicButtonSimulator::hz() const {
    // Unsigned wrap-around makes a negative net count subtract.
    return startHz_ + static_cast<uint32_t>(ups_ - downs_) * stepHz_;
}

std::string MicButtonSimulator::view() const {
    char text[64];
    std::snprintf(text, sizeof text, "%u.%06u up %d down %d", hz() / 1000000, hz() % 1000000, ups_,
                  downs_);
    return text;
}

} // namespace sim
