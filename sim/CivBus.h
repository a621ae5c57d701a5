// A simulated CI-V bus: one line that the computer and several Icom radios share. Every byte
// the computer sends comes straight back to it (the echo of a shared line); a frame the
// computer ends goes to the radio of its destination address, whose answer then goes back on
// the line. Radios also send frames of their own (transceive), and a collision byte can be put
// on the line.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class IcomSimulator;

class CivBus {
public:
    using Transmit = std::function<void(std::string_view bytes)>;

    static constexpr uint8_t collisionByte = 0xFC;
    // A frame longer than this is no frame: the bus drops it.
    static constexpr std::size_t frameCapacity = 16;

    explicit CivBus(Transmit toComputer);
    CivBus(const CivBus&) = delete;
    CivBus& operator=(const CivBus&) = delete;

    // The radio answers frames for its address; one radio an address.
    void attach(IcomSimulator& radio);
    void detach(const IcomSimulator& radio);
    IcomSimulator* radioAt(uint8_t address) const;
    const std::map<uint8_t, IcomSimulator*>& radios() const { return radios_; }

    // A byte from the computer.
    void receive(uint8_t byte);
    // A radio puts a frame on the line.
    void send(std::string_view frame) { toComputer_(frame); }
    // Two senders at once: the line carries the jam byte, and a frame being collected is lost.
    void collide();
    // Some interfaces can turn the echo off: the computer then hears only the radios.
    void setEcho(bool on) { echo_ = on; }

    // Every frame the computer sent, whole, in order.
    const std::vector<std::string>& frames() const { return frames_; }
    void clearFrames() { frames_.clear(); }

private:
    Transmit toComputer_;
    std::map<uint8_t, IcomSimulator*> radios_;
    std::string pending_;
    std::vector<std::string> frames_;
    bool echo_ = true;
};

} // namespace sim
