/*
 * Collects bytes into five-byte commands and applies them to three VFOs: main, satellite receive
 * and satellite transmit. Until the CAT-on command is taken, other commands are discarded
 * unlogged. Satellite mode only selects which VFOs are shown as receiver and transmitter, so the
 * hidden ones keep their values. A power cycle clears both flags and a partly received command.
 */
#include "sim/Ft736Simulator.h"

#include <cstdio>

namespace sim {

namespace {
constexpr uint8_t catOnCode = 0x00;
constexpr uint8_t catOffCode = 0x80;
constexpr uint8_t satelliteOnCode = 0x0E;
constexpr uint8_t satelliteOffCode = 0x8E;
constexpr uint8_t frequencyCode = 0x01;
constexpr uint8_t modeCode = 0x07;
constexpr uint8_t satelliteRxFrequencyCode = 0x1E;
constexpr uint8_t satelliteRxModeCode = 0x17;
constexpr uint8_t satelliteTxFrequencyCode = 0x2E;
constexpr uint8_t satelliteTxModeCode = 0x27;

std::string hertz(uint32_t hz) {
    char text[24];
    std::snprintf(text, sizeof text, "%u.%06u", hz / 1000000, hz % 1000000);
    return text;
}
} // namespace

uint32_t Ft736Simulator::frequencyOf(const Frame& frame) {
    uint32_t tens = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The high nibble may exceed 9: C9 in the first byte counts 12 * 10 + 9 = 129, and three
        // zero bytes after it make 1290000000 Hz.
        tens = tens * 100 + (frame[i] >> 4) * 10 + (frame[i] & 0x0F);
    }
    return tens * 10;
}

const char* Ft736Simulator::modeName(uint8_t modeByte) {
    switch (modeByte) {
    case 0x00:
        return "LSB";
    case 0x01:
        return "USB";
    case 0x02:
        return "CW";
    case 0x08:
        return "FM";
    case 0x82:
        return "CW-N";
    case 0x88:
        return "FM-N";
    default:
        return nullptr;
    }
}

void Ft736Simulator::receive(uint8_t byte) {
    if (!powered_) {
        return;
    }
    pending_[filled_++] = byte;
    if (filled_ == pending_.size()) {
        filled_ = 0;
        execute(pending_);
    }
}

void Ft736Simulator::powerCycle() {
    catOn_ = false;
    satellite_ = false;
    filled_ = 0;
}

void Ft736Simulator::setPowered(bool on) {
    // Only the change from off to on resets; switching on a radio that is already on keeps its CAT
    // and satellite modes.
    if (on && !powered_) {
        powerCycle();
    }
    powered_ = on;
}

// A byte that is none of the radio's modes leaves the mode as it was.
void Ft736Simulator::setMode(Vfo& vfo, uint8_t modeByte) {
    if (modeName(modeByte) != nullptr) {
        vfo.mode = modeByte;
    }
}

void Ft736Simulator::execute(const Frame& frame) {
    const uint8_t opcode = frame[4];
    if (!catOn_ && opcode != catOnCode) {
        return;
    }
    // Logged before the switch, so opcodes that change nothing here appear in frames() too.
    frames_.push_back(frame);
    switch (opcode) {
    case catOnCode:
        catOn_ = true;
        break;
    case catOffCode:
        catOn_ = false;
        break;
    case satelliteOnCode:
        satellite_ = true;
        break;
    case satelliteOffCode:
        satellite_ = false;
        break;
    case frequencyCode:
        main_.hz = frequencyOf(frame);
        break;
    case modeCode:
        setMode(main_, frame[0]);
        break;
    case satelliteRxFrequencyCode:
        // Stored even while satellite mode is off; the value shows once the mode is on.
        rx_.hz = frequencyOf(frame);
        break;
    case satelliteRxModeCode:
        setMode(rx_, frame[0]);
        break;
    case satelliteTxFrequencyCode:
        tx_.hz = frequencyOf(frame);
        break;
    case satelliteTxModeCode:
        setMode(tx_, frame[0]);
        break;
    default:
        break; // the radio's other commands change nothing shown here
    }
}

std::string Ft736Simulator::view() const {
    if (!powered_) {
        return "off";
    }
    if (!catOn_) {
        return "CAT off";
    }
    // modeName cannot give null here, which the string could not take: the VFOs start in USB and
    // setMode stores only known modes.
    const auto vfo = [](const Vfo& v) { return hertz(v.hz) + " " + modeName(v.mode); };
    return "rx " + vfo(receiver()) + " | tx " + vfo(transmitter()) + (satellite_ ? " SAT" : "");
}

} // namespace sim
