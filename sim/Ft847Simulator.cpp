/*
 * Each five-byte frame ends in an opcode, which execute turns into a reply or a change of the
 * panel, CAT, satellite or transmit state. Opcodes that stand for one action are matched whole;
 * the rest are split into nibbles, the high one choosing a VFO through vfoOf and the low one the
 * action. The satellite flag is shared by the commands and the dials, so switching it changes what
 * both reach. Settings that cannot be used are dropped without a reply.
 */
#include "sim/Ft847Simulator.h"

#include <utility>

namespace sim {

namespace {

constexpr uint8_t catOnCommand = 0x00;
constexpr uint8_t catOffCommand = 0x80;
constexpr uint8_t satelliteOnCommand = 0x4E;
constexpr uint8_t satelliteOffCommand = 0x8E;
constexpr uint8_t pttOnCommand = 0x08;
constexpr uint8_t pttOffCommand = 0x88;
constexpr uint8_t readReceiveStatus = 0xE7;
constexpr uint8_t readTransmitStatus = 0xF7;
// Status bytes: bit 7 high is squelch closed or PTT off; the low bits are the meter.
constexpr uint8_t quietReceiveStatus = 0x80;
constexpr uint8_t receivingTransmitStatus = 0xFF;
constexpr uint8_t fullPowerTransmitStatus = 0x0F;
// The low nibble of the VFO commands.
constexpr uint8_t setFrequency = 0x01;
constexpr uint8_t read = 0x03;
constexpr uint8_t setMode = 0x07;

std::string vfoView(const char* name, const CatSimulator::Vfo& vfo) {
    // Bit 7 is only the narrow mark, so it is masked off for the name: 0x81 is looked up as 0x01
    // and shown with -N.
    const char* mode = CatSimulator::modeName(vfo.mode & 0x7F);
    return std::string(name) + " " + CatSimulator::megahertz(vfo.hz) + " " + (mode ? mode : "?") +
           (vfo.mode & Ft847Simulator::narrow ? "-N" : "");
}

} // namespace

Ft847Simulator::Ft847Simulator(Transmit transmit) : CatSimulator(std::move(transmit)) {}

void Ft847Simulator::turnDial(int32_t hz) {
    turn(satellite_ ? panel_.satelliteRx : panel_.main, hz);
}

void Ft847Simulator::turnTransmitDial(int32_t hz) {
    // Outside satellite mode both dials move the main VFO.
    turn(satellite_ ? panel_.satelliteTx : panel_.main, hz);
}

// The panel stays as it was, but the PC must send CAT on again before any other command works.
void Ft847Simulator::powerCycle() {
    cat_ = false;
    satellite_ = false;
}

// "MAIN 145.900000 USB | RX 435.850000 USB | TX 145.950000 LSB", then CAT, SAT, TRANSMIT.
std::string Ft847Simulator::view() const {
    return vfoView("MAIN", panel_.main) + " | " + vfoView("RX", panel_.satelliteRx) + " | " +
           vfoView("TX", panel_.satelliteTx) + (cat_ ? " CAT" : "") + (satellite_ ? " SAT" : "") +
           (transmitting() ? " TRANSMIT" : "");
}

// Of the family's modes, the FT-847 has lsb to am and fm, each also narrow.
bool Ft847Simulator::validMode(uint8_t mode) {
    // 0x82 passes as 0x02 with the narrow bit; 0x05 to 0x07 fail with or without it.
    const uint8_t wide = mode & 0x7F;
    return wide <= 0x04 || wide == 0x08;
}

CatSimulator::Vfo* Ft847Simulator::vfoOf(uint8_t opcode) {
    // 0x13 gives 1, the satellite receive VFO, or null while satellite mode is off.
    switch (opcode >> 4) {
    case 0x0:
        return satellite_ ? nullptr : &panel_.main;
    case 0x1:
        return satellite_ ? &panel_.satelliteRx : nullptr;
    case 0x2:
        return satellite_ ? &panel_.satelliteTx : nullptr;
    default:
        return nullptr;
    }
}

void Ft847Simulator::replyByte(uint8_t byte) {
    const char text[] = {static_cast<char>(byte)};
    // The length is given because the array has no terminating null.
    reply(std::string_view(text, 1));
}

void Ft847Simulator::execute(const Frame& frame) {
    const uint8_t opcode = frame[4];
    if (opcode == catOnCommand) {
        cat_ = true;
        return;
    }
    if (!cat_) {
        return;
    }
    switch (opcode) {
    case catOffCommand:
        cat_ = false;
        return;
    case satelliteOnCommand:
        satellite_ = true;
        return;
    case satelliteOffCommand:
        satellite_ = false;
        return;
    case pttOnCommand:
        key(true);
        return;
    case pttOffCommand:
        key(false);
        return;
    case readReceiveStatus:
        replyByte(quietReceiveStatus);
        return;
    case readTransmitStatus:
        replyByte(transmitting() ? fullPowerTransmitStatus : receivingTransmitStatus);
        return;
    // Matched whole, since vfoOf returns null for 0x03 in satellite mode.
    case read:
        // The main VFO is read also in satellite mode, where it keeps what it last had.
        reply(frequencyReply(panel_.main.hz, panel_.main.mode));
        return;
    default:
        break;
    }
    Vfo* vfo = vfoOf(opcode);
    if (vfo == nullptr) {
        return;
    }
    switch (opcode & 0x0F) {
    case setFrequency: {
        uint32_t hz = 0;
        if (hertzOf(frame.data(), hz)) {
            vfo->hz = hz;
        }
        break;
    }
    case setMode:
        // The byte is stored with its narrow bit, so a read returns it as it was sent.
        if (validMode(frame[0])) {
            vfo->mode = frame[0];
        }
        break;
    case read:
        reply(frequencyReply(vfo->hz, vfo->mode));
        break;
    default:
        break;
    }
}

} // namespace sim
