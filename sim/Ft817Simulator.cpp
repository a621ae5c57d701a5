/*
 * Executes the five-byte commands that the base class collects. The reads send their data and
 * return at once; every other opcode, even an unknown one, leaves the switch and gets the one-byte
 * zero answer. That answer therefore says that a command arrived, not that its value was accepted.
 */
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
constexpr uint8_t pttOn = 0x08;
constexpr uint8_t pttOff = 0x88;
constexpr uint8_t readMemory = 0xBB;
constexpr uint8_t readReceiveStatus = 0xE7;
constexpr uint8_t readStatus = 0xF7;
constexpr uint8_t receiving = 0xFF;
constexpr char answer[] = {0x00};

} // namespace

Ft817Simulator::Ft817Simulator(Transmit transmit) : SplitCatSimulator(std::move(transmit)) {}

uint8_t Ft817Simulator::memory(uint16_t address) const {
    switch (address) {
    case vfoAddress:
        return static_cast<uint8_t>(dial().inUse);
    case splitAddress:
        return dial().split ? 0x80 : 0x00;
    default:
        return 0x00;
    }
}

// P1 and P2 address the first of the two bytes read.
std::string Ft817Simulator::memoryReply(const Frame& frame) const {
    // P1 is the high byte of the address; the cast below makes the second address wrap from FFFF
    // to 0000.
    const auto address = static_cast<uint16_t>(frame[0] << 8 | frame[1]);
    const char bytes[] = {static_cast<char>(memory(address)),
                          static_cast<char>(memory(static_cast<uint16_t>(address + 1)))};
    return std::string(bytes, sizeof bytes);
}

uint8_t Ft817Simulator::transmitStatusByte() const {
    if (!transmitting()) {
        return receiving;
    }
    // The split bit is inverted against the memory byte: splitOffStatus is set while split is off.
    return transmitStatus | (dial().split ? 0x00 : splitOffStatus);
}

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
        const char status[] = {static_cast<char>(transmitStatusByte())};
        reply(std::string_view(status, 1));
        return;
    }
    case readReceiveStatus: {
        const char status[] = {static_cast<char>(quietStatus)};
        reply(std::string_view(status, 1));
        return;
    }
    case readMemory:
        reply(memoryReply(frame));
        return;
    case setFrequency: {
        uint32_t hz = 0;
        // This field comes most significant byte first, as hertzOf reads it: 43 58 50 00 sets
        // 435850000 Hz. A nibble above 9 leaves the frequency alone.
        if (hertzOf(frame.data(), hz)) {
            vfo(panel().inUse).hz = hz;
        }
        break;
    }
    case setMode:
        // The name table doubles as the list of accepted modes: 05 has no name, so it changes
        // nothing.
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
    case pttOn:
        key(true);
        break;
    case pttOff:
        key(false);
        break;
    case toggleVfo:
        // Swaps 0 and 1; the command names no target, so sending it twice returns to the same VFO.
        panel().inUse = 1 - panel().inUse;
        break;
    default:
        break;
    }
    // The length is explicit because the answer is a zero byte, which a view made from the pointer
    // alone would take as the end of an empty text.
    reply(std::string_view(answer, 1));
}

} // namespace sim
