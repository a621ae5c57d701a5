// A simulated Icom radio on a CI-V bus with one tuning register: it answers frequency and mode
// queries, takes frequency and mode settings with FBh, refuses what it cannot do with FAh, and
// in transceive mode announces each turn of its dial in a frame of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

class CivBus;

class IcomSimulator {
public:
    // Mode bytes: 00h lsb, 01h usb, 02h am, 03h cw, 04h rtty, 05h fm, 06h wide fm.
    static constexpr uint8_t modeLsb = 0x00;
    static constexpr uint8_t modeUsb = 0x01;
    static constexpr uint8_t modeCw = 0x03;
    static constexpr uint8_t modeFm = 0x05;
    static constexpr uint8_t lastMode = 0x06;

    struct Register {
        uint32_t hz = 0;
        uint8_t mode = modeUsb;
        bool operator==(const Register&) const = default;
    };

    // Hangs on the bus at `address` for as long as it lives.
    IcomSimulator(CivBus& bus, uint8_t address);
    virtual ~IcomSimulator();
    IcomSimulator(const IcomSimulator&) = delete;
    IcomSimulator& operator=(const IcomSimulator&) = delete;

    uint8_t address() const { return address_; }
    // A whole frame addressed to this radio, preamble to end byte.
    void receiveFrame(std::string_view frame);

    // The operator turns the dial of the register in use.
    virtual void turnDial(int32_t hz);
    // A radio switched off or a cable pulled: it hears nothing and answers nothing.
    void setSilent(bool silent) { silent_ = silent; }
    // Announce every turn of the dial on the bus.
    void setTransceive(bool on) { transceive_ = on; }

    Register& tuning() { return selected(); }
    const Register& tuning() const { return const_cast<IcomSimulator*>(this)->selected(); }

    // Five BCD bytes of hz, the tens and units of hertz first; false for bytes that are not BCD.
    static std::string bcdOf(uint32_t hz);
    static bool hzOf(std::string_view bcd, uint32_t& hz);

protected:
    enum class Outcome { notMine, accepted, refused, answered };
    // What a particular model makes of a command before the common ones are tried.
    virtual Outcome modelCommand(uint8_t command, std::string_view data);
    // The register the commands apply to.
    virtual Register& selected() { return register_; }
    // Whether the register in use can be set to hz.
    virtual bool tunable(uint32_t hz) const;
    void answer(uint8_t command, std::string_view data = {});
    void announce(const Register& r);

private:
    Outcome commonCommand(uint8_t command, std::string_view data);

    CivBus& bus_;
    uint8_t address_;
    Register register_;
    bool silent_ = false;
    bool transceive_ = false;
};

} // namespace sim
