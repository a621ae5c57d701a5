#include "sim/Ft817Simulator.h"

#include <utility>

namespace sim {

namespace {

constexpr uint8_t setFrequency = 0x01;
constexpr uint8_t splitOn = 0x02;
constexpr uint8_t read = 0x03;
constexpr uint8_t setMode = 0x07;
constexpr uint8_t toggleVfo = 0x81;
constexpr uint8_t splitOff = 0x82;
constexpr uint8_t readStatus = 0xF7;
constexpr uint8_t receiving = 0xFF;
constexpr char answer[] = {0x00};

} // namespace

Ft817Simulator::Ft817Simulator(Transmit transmit) : SplitCatSimulator(std::move(transmit)) {}

const char* Ft817Simulator::modeLabel(uint8_t mode) const {
    const char* name = CatSimulator::modeName(mode);
    return name ? name : "?";
}

void Ft817Simulator::execute(const Frame& frame) {
    switch (frame[4]) {
    case read:
        reply(frequencyReply(working().hz, working().mode));
        return;
    case readStatus: {
        const char status[] = {static_cast<char>(transmitting() ? transmitStatus : receiving)};
        reply(std::string_view(status, 1));
        return;
    }
    case setFrequency: {
        uint32_t hz = 0;
        if (hertzOf(frame.data(), hz)) {
            vfo(panel().inUse).hz = hz;
        }
        break;
    }
    case setMode:
        if (CatSimulator::modeName(frame[0]) != nullptr) {
            vfo(panel().inUse).mode = frame[0];
        }
        break;
    case splitOn:
        panel().split = true;
        break;
    case splitOff:
        panel().split = false;
        break;
    case toggleVfo:
        panel().inUse = 1 - panel().inUse;
        break;
    default:
        break;
    }
    reply(std::string_view(answer, 1));
}

} // namespace sim
