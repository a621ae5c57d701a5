/*
 * Echoes each computer byte unless the echo is off, gathers bytes from a preamble to the end byte
 * into a frame, logs it and hands it to the radio attached at its destination address.
 */
#include "sim/CivBus.h"

#include "sim/IcomSimulator.h"

#include <utility>

namespace sim {

namespace {
constexpr uint8_t preamble = 0xFE;
constexpr uint8_t endOfFrame = 0xFD;
constexpr std::size_t destinationByte = 2;
} // namespace

CivBus::CivBus(Transmit toComputer) : toComputer_(std::move(toComputer)) {}

void CivBus::attach(IcomSimulator& radio) {
    radios_[radio.address()] = &radio;
}

void CivBus::detach(const IcomSimulator& radio) {
    // Another radio may have been attached at this address since; its entry must stay.
    if (radioAt(radio.address()) == &radio) {
        radios_.erase(radio.address());
    }
}

IcomSimulator* CivBus::radioAt(uint8_t address) const {
    const auto found = radios_.find(address);
    return found == radios_.end() ? nullptr : found->second;
}

void CivBus::receive(uint8_t byte) {
    if (echo_) {
        toComputer_(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    }
    if (pending_.empty() && byte != preamble) {
        return; // not the start of a frame
    }
    pending_.push_back(static_cast<char>(byte));
    if (byte != endOfFrame) {
        if (pending_.size() > frameCapacity) {
            pending_.clear();
        }
        return;
    }
    // Emptied before the radio runs, so a byte arriving during its answer starts a new frame.
    const std::string frame = std::exchange(pending_, {});
    frames_.push_back(frame);
    // A frame too short for two preambles, two addresses, a command and the end byte is logged but
    // not delivered.
    if (frame.size() < 6 || static_cast<uint8_t>(frame[1]) != preamble) {
        return;
    }
    if (IcomSimulator* radio = radioAt(static_cast<uint8_t>(frame[destinationByte]))) {
        radio->receiveFrame(frame);
    }
}

void CivBus::collide() {
    pending_.clear();
    const char jam = static_cast<char>(collisionByte);
    toComputer_(std::string_view(&jam, 1));
}

} // namespace sim
