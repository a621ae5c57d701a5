/*
 * receiveFrame cuts a frame into command and data, offers it to modelCommand, then to
 * commonCommand if the model passes, and sees that the outcome is answered. A query sends its own
 * reply and reports answered; a setting reports accepted or refused and leaves the reply to
 * receiveFrame. Derived radios change which register is reached through selected, and which
 * frequencies it takes through tunable.
 */
#include "sim/IcomSimulator.h"

#include "sim/CivBus.h"

namespace sim {

namespace {

constexpr char preamble = static_cast<char>(0xFE);
constexpr char endOfFrame = static_cast<char>(0xFD);
constexpr char computer = static_cast<char>(0xE0);
constexpr char everyone = 0x00;
constexpr uint8_t accepted = 0xFB;
constexpr uint8_t refused = 0xFA;
constexpr uint8_t transferFrequency = 0x00;
constexpr uint8_t readFrequency = 0x03;
constexpr uint8_t readMode = 0x04;
constexpr uint8_t setFrequency = 0x05;
constexpr uint8_t setMode = 0x06;
// Two preamble bytes, the receiver and the sender; the command is at index 4.
constexpr std::size_t headerLength = 4;
constexpr std::size_t bcdLength = 5;
constexpr char wideFilter = 0x01;

// A radio at 58h accepts with FE FE E0 58 FB FD: the result stands in the command's place, without
// data.
std::string frameOf(char to, uint8_t from, uint8_t command, std::string_view data) {
    std::string frame{preamble, preamble, to, static_cast<char>(from), static_cast<char>(command)};
    frame.append(data);
    frame.push_back(endOfFrame);
    return frame;
}

} // namespace

IcomSimulator::IcomSimulator(CivBus& bus, uint8_t address) : bus_(bus), address_(address) {
    bus_.attach(*this);
}

IcomSimulator::~IcomSimulator() {
    // The bus is held by reference and must outlive the radio.
    bus_.detach(*this);
}

std::string IcomSimulator::bcdOf(uint32_t hz) {
    std::string bcd;
    uint64_t rest = hz;
    // Ten digits hold any 32-bit value: 145900000 becomes 00 00 90 45 01.
    for (std::size_t i = 0; i < bcdLength; ++i) {
        const auto units = static_cast<char>(rest % 10);
        rest /= 10;
        const auto tens = static_cast<char>(rest % 10);
        rest /= 10;
        bcd.push_back(static_cast<char>(tens << 4 | units));
    }
    return bcd;
}

bool IcomSimulator::hzOf(std::string_view bcd, uint32_t& hz) {
    if (bcd.size() != bcdLength) {
        return false;
    }
    uint64_t total = 0;
    // Starts at the last byte, which holds the highest digits.
    for (std::size_t i = bcdLength; i-- > 0;) {
        const auto b = static_cast<uint8_t>(bcd[i]);
        if ((b >> 4) > 9 || (b & 0x0F) > 9) {
            return false;
        }
        total = total * 100 + (b >> 4) * 10 + (b & 0x0F);
    }
    // Ten digits reach 9999999999, more than hz can hold; hz is written only on success.
    if (total > UINT32_MAX) {
        return false;
    }
    hz = static_cast<uint32_t>(total);
    return true;
}

void IcomSimulator::answer(uint8_t command, std::string_view data) {
    bus_.send(frameOf(computer, address_, command, data));
}

void IcomSimulator::announce(const Register& r) {
    // The dial can turn on a silent radio, so silence is tested here; answer needs no such test,
    // as receiveFrame drops the frame first.
    if (transceive_ && !silent_) {
        bus_.send(frameOf(everyone, address_, transferFrequency, bcdOf(r.hz)));
    }
}

void IcomSimulator::turnDial(int32_t hz) {
    Register& r = selected();
    // The dial does not ask tunable, which binds only the set frequency command.
    r.hz = static_cast<uint32_t>(static_cast<int64_t>(r.hz) + hz);
    announce(r);
}

void IcomSimulator::receiveFrame(std::string_view frame) {
    // The shortest frame is six bytes, with no data; a shorter one would make the length below
    // wrap around.
    if (silent_ || frame.size() < headerLength + 2) {
        return;
    }
    const auto command = static_cast<uint8_t>(frame[headerLength]);
    const std::string_view data = frame.substr(headerLength + 1, frame.size() - headerLength - 2);
    Outcome outcome = modelCommand(command, data);
    if (outcome == Outcome::notMine) {
        outcome = commonCommand(command, data);
    }
    if (outcome == Outcome::accepted) {
        answer(accepted);
    } else if (outcome != Outcome::answered) {
        answer(refused);
    }
}

IcomSimulator::Outcome IcomSimulator::modelCommand(uint8_t, std::string_view) {
    return Outcome::notMine;
}

bool IcomSimulator::tunable(uint32_t) const {
    return true;
}

IcomSimulator::Outcome IcomSimulator::commonCommand(uint8_t command, std::string_view data) {
    Register& r = selected();
    switch (command) {
    case readFrequency:
        if (!data.empty()) {
            return Outcome::refused;
        }
        answer(readFrequency, bcdOf(r.hz));
        return Outcome::answered;
    case readMode:
        if (!data.empty()) {
            return Outcome::refused;
        }
        // A list of characters keeps the 00h of LSB, which would end a C string.
        answer(readMode, std::string{static_cast<char>(r.mode), wideFilter});
        return Outcome::answered;
    case setFrequency: {
        uint32_t hz = 0;
        if (!hzOf(data, hz) || !tunable(hz)) {
            return Outcome::refused;
        }
        r.hz = hz;
        return Outcome::accepted;
    }
    case setMode:
        // The filter byte may follow the mode.
        if (data.empty() || data.size() > 2 || static_cast<uint8_t>(data[0]) > lastMode) {
            return Outcome::refused;
        }
        // The filter byte is not kept; readMode always answers the wide one.
        r.mode = static_cast<uint8_t>(data[0]);
        return Outcome::accepted;
    default:
        return Outcome::refused;
    }
}

} // namespace sim
