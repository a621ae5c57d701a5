/*
 * Collects incoming bytes into five-byte commands and passes each whole one to the model's
 * execute, which answers through the transmit callback. With a clock set, a late byte first
 * discards the unfinished command before it. The static helpers convert between hertz and BCD
 * frequency fields.
 */
#include "sim/CatSimulator.h"

#include <cstdio>

namespace sim {

CatSimulator::CatSimulator(Transmit transmit) : transmit_(std::move(transmit)) {}

void CatSimulator::receive(uint8_t byte) {
    if (silent_) {
        return;
    }
    dropAfterPause();
    pending_[count_++] = byte;
    if (count_ < pending_.size()) {
        return;
    }
    // Cleared and logged before execute runs, so commands() already holds the command when its
    // reply goes out.
    count_ = 0;
    commands_.push_back(pending_);
    execute(pending_);
}

void CatSimulator::dropAfterPause() {
    if (!clock_) {
        return;
    }
    const pc::Time now = clock_();
    if (count_ != 0 && now - lastByteAt_ >= pause_) {
        count_ = 0;
    }
    // Updated on every byte, so the pause is measured between neighbouring bytes, not from the
    // command's start.
    lastByteAt_ = now;
}

void CatSimulator::setSilent(bool silent) {
    silent_ = silent;
    count_ = 0;
}

const char* CatSimulator::modeName(uint8_t mode) {
    switch (mode) {
    case 0x00:
        return "LSB";
    case 0x01:
        return "USB";
    case 0x02:
        return "CW";
    case 0x03:
        return "CW-R";
    case 0x04:
        return "AM";
    case 0x06:
        return "WFM";
    case 0x08:
        return "FM";
    case 0x0A:
        return "DIG";
    case 0x0C:
        return "PKT";
    default:
        return nullptr;
    }
}

std::string CatSimulator::megahertz(uint32_t hz) {
    char text[24];
    std::snprintf(text, sizeof text, "%u.%06u", hz / 1000000, hz % 1000000);
    return text;
}

bool CatSimulator::hertzOf(const uint8_t* field, uint32_t& hz) {
    uint32_t tens = 0;
    for (std::size_t i = 0; i < frequencyBytes; ++i) {
        const uint8_t high = field[i] >> 4, low = field[i] & 0x0F;
        if (high > 9 || low > 9) {
            return false;
        }
        // Each byte adds two digits: 14 59 00 00 gives 14590000 tens, so 145900000 Hz.
        tens = tens * 100 + high * 10u + low;
    }
    hz = tens * 10;
    return true;
}

std::string CatSimulator::frequencyReply(uint32_t hz, uint8_t mode) {
    std::string bytes(frequencyBytes + 1, '\0');
    uint32_t tens = hz / 10;
    // Filled from the last byte back, since the remainder yields the lowest digits first.
    for (std::size_t i = frequencyBytes; i-- > 0;) {
        const uint32_t pair = tens % 100;
        tens /= 100;
        bytes[i] = static_cast<char>(pair / 10 << 4 | pair % 10);
    }
    bytes[frequencyBytes] = static_cast<char>(mode);
    return bytes;
}

void CatSimulator::turn(Vfo& vfo, int32_t hz) {
    vfo.hz = static_cast<uint32_t>(static_cast<int64_t>(vfo.hz) + hz);
}

} // namespace sim
