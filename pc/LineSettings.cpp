#include "pc/LineSettings.h"

#include <vector>

namespace pc {

namespace {

// The parity bit that goes with `data` for the framing, or -1 when there is none.
int parityBit(uint8_t data, const LineSettings& s) {
    if (!s.hasParity()) {
        return -1;
    }
    const bool even = s.lcr & LineSettings::evenParity;
    if (s.lcr & LineSettings::stickParity) {
        return even ? 0 : 1;
    }
    int ones = 0;
    for (int i = 0; i < s.dataBits(); ++i) {
        ones += (data >> i) & 1;
    }
    return even ? ones & 1 : !(ones & 1);
}

// The line level bit by bit from the start bit on: the idle line is high.
std::vector<int> frameLevels(uint8_t byte, const LineSettings& s) {
    std::vector<int> levels{0};
    for (int i = 0; i < s.dataBits(); ++i) {
        levels.push_back((byte >> i) & 1);
    }
    if (const int parity = parityBit(byte, s); parity >= 0) {
        levels.push_back(parity);
    }
    levels.insert(levels.end(), static_cast<std::size_t>(s.stopBits()), 1);
    return levels;
}

} // namespace

LineSettings LineSettings::of(uint32_t baud, uint8_t lcr) {
    return {static_cast<uint16_t>(clockBaud / baud), lcr};
}

Time LineSettings::characterTime() const {
    return static_cast<Time>(frameBits()) * effectiveDivisor() * pitHz / clockBaud;
}

ReceivedCharacter receiveFrame(uint8_t byte, const LineSettings& sender,
                               const LineSettings& receiver) {
    const std::vector<int> levels = frameLevels(byte, sender);
    // The receiver samples the middle of each of its bits, timed from the start edge.
    auto sample = [&](int bit) {
        const uint64_t at = (2u * static_cast<uint64_t>(bit) + 1) * receiver.effectiveDivisor() /
                            (2u * sender.effectiveDivisor());
        return at < levels.size() ? levels[at] : 1;
    };
    uint8_t data = 0;
    for (int i = 0; i < receiver.dataBits(); ++i) {
        data = static_cast<uint8_t>(data | sample(1 + i) << i);
    }
    int next = 1 + receiver.dataBits();
    bool parityError = false;
    if (receiver.hasParity()) {
        parityError = sample(next++) != parityBit(data, receiver);
    }
    return {data, sample(next) == 0, parityError};
}

} // namespace pc
