/*
 * Executes the five-byte commands that the base class collects: the reads build fixed-length
 * replies from the panel state, the others change the VFO in use, split or the key and send
 * nothing back. A parameter out of range or a frequency field with a non-decimal nibble leaves the
 * state as it was.
 */
#include "sim/Ft100Simulator.h"

#include <utility>

namespace sim {

namespace {

constexpr uint8_t split = 0x01;
constexpr uint8_t selectVfo = 0x05;
constexpr uint8_t setFrequency = 0x0A;
constexpr uint8_t setMode = 0x0C;
constexpr uint8_t readRecord = 0x10;
constexpr uint8_t ptt = 0x0F;
constexpr uint8_t readFlags = 0xFA;
constexpr uint8_t flagsOfThePanel = 0x01;
constexpr uint8_t readStatus = 0xF7;
// The flag bits: split and transmitting in the first byte, VFO B in the second.
constexpr uint8_t splitFlag = 0x01;
constexpr uint8_t transmitFlag = 0x80;
constexpr uint8_t vfoBFlag = 0x04;
constexpr uint8_t receiveStatus = 0x00;
constexpr std::size_t parameter = 3;

// Where each band starts, in hertz.
constexpr uint32_t bandStarts[] = {0,        3500000,  7000000,  10000000, 14000000,  18000000,
                                   21000000, 24800000, 28000000, 50000000, 144000000, 430000000};

constexpr const char* modeNames[8] = {"LSB", "USB", "CW", "CW-R", "AM", "DIG", "FM", "WFM"};

} // namespace

Ft100Simulator::Ft100Simulator(Transmit transmit) : SplitCatSimulator(std::move(transmit)) {}

uint8_t Ft100Simulator::bandOf(uint32_t hz) {
    uint8_t band = 0;
    // The starts ascend, so the last one not above `hz` wins: 145900000 reaches 144000000 but not
    // 430000000, giving band 10. A frequency between two bands counts to the lower one.
    for (uint8_t i = 0; i < sizeof bandStarts / sizeof bandStarts[0]; ++i) {
        if (hz >= bandStarts[i]) {
            band = i;
        }
    }
    return band;
}

const char* Ft100Simulator::modeLabel(uint8_t mode) const {
    return mode < 8 ? modeNames[mode] : "?";
}

std::string Ft100Simulator::statusRecord() {
    std::string record(recordLength, '\0');
    const Vfo& v = working();
    // A count of 1.25 Hz is hertz times 4/5; 64 bits keep the product from wrapping above
    // 1073741823 Hz. 145900000 Hz gives 116720000, sent as 06 F5 01 80.
    const auto count = static_cast<uint32_t>(static_cast<uint64_t>(v.hz) * 4 / 5);
    record[0] = static_cast<char>(bandOf(v.hz));
    for (int i = 0; i < 4; ++i) {
        record[1 + i] = static_cast<char>(count >> (24 - 8 * i));
    }
    record[5] = static_cast<char>(v.mode);
    return record;
}

std::string Ft100Simulator::flags() {
    std::string bytes(flagsLength, '\0');
    bytes[0] =
        static_cast<char>((panel().split ? splitFlag : 0) | (transmitting() ? transmitFlag : 0));
    bytes[1] = static_cast<char>(panel().inUse == 1 ? vfoBFlag : 0);
    return bytes;
}

void Ft100Simulator::execute(const Frame& frame) {
    const uint8_t p4 = frame[parameter];
    switch (frame[4]) {
    case readStatus: {
        std::string status(statusLength, '\0');
        status[0] = static_cast<char>(transmitting() ? transmitStatus : receiveStatus);
        reply(status);
        break;
    }
    case readRecord:
        reply(statusRecord());
        break;
    case readFlags:
        // The same opcode with another parameter gets no reply at all.
        if (p4 == flagsOfThePanel) {
            reply(flags());
        }
        break;
    case ptt:
        if (p4 <= 1) {
            key(p4 == 1);
        }
        break;
    case setFrequency: {
        // The field arrives least significant byte first, so it is reversed for hertzOf: 00 00 59
        // 14 becomes 14 59 00 00, which is 145900000 Hz.
        const uint8_t field[4] = {frame[3], frame[2], frame[1], frame[0]};
        uint32_t hz = 0;
        if (hertzOf(field, hz)) {
            vfo(panel().inUse).hz = hz;
        }
        break;
    }
    case setMode:
        if (p4 < 8) {
            vfo(panel().inUse).mode = p4;
        }
        break;
    case selectVfo:
        if (p4 <= 1) {
            panel().inUse = p4;
        }
        break;
    case split:
        if (p4 <= 1) {
            panel().split = p4 == 1;
        }
        break;
    default:
        break;
    }
}

} // namespace sim
