#include "sim/CatSimulator.h"

#include "radio/YaesuCat.h"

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
    int32_t tenHz = 0;
    if (!yaesu::readFrequency(field, tenHz)) {
        return false;
    }
    hz = static_cast<uint32_t>(tenHz) * 10;
    return true;
}

std::string CatSimulator::frequencyReply(uint32_t hz, uint8_t mode) {
    uint8_t bytes[yaesu::frameLength];
    yaesu::putFrequency(bytes, static_cast<int32_t>(hz / 10),
                        yaesu::ByteOrder::mostSignificantFirst);
    bytes[yaesu::frequencyBytes] = mode;
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void CatSimulator::turn(Vfo& vfo, int32_t hz) {
    vfo.hz = static_cast<uint32_t>(static_cast<int64_t>(vfo.hz) + hz);
}

} // namespace sim
