// A serial line to a simulated device in the same process, in virtual time. The device has its
// own speed and framing: what it sends reaches the UART one character time apart at the
// device's speed, and each character is read with the UART's settings, so a device set to
// another speed or framing than the port sends and receives garbage, as on a real line.
#pragma once

#include "pc/EventQueue.h"
#include "pc/UartLine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

namespace pc {

class SimulatedLine : public UartLine {
public:
    using Deliver = std::function<void(uint8_t byte)>;

    // `toDevice` gets every character the UART sends, as the device reads it.
    SimulatedLine(EventQueue& events, const LineSettings& device, Deliver toDevice);
    ~SimulatedLine() override;
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    // The device sends; its characters follow one another on the line.
    void send(std::string_view bytes);
    void setDeviceSettings(const LineSettings& device) { device_ = device; }
    // The device's handshake outputs as the UART sees them (UartLine's status bits).
    void setDeviceStatus(uint8_t status);

    void transmit(uint8_t byte) override;
    void setSettings(const LineSettings& settings) override { port_ = settings; }
    void setModemControl(bool dtr, bool rts) override;
    uint8_t modemStatus() const override { return status_; }

    const LineSettings& portSettings() const { return port_; }
    bool dtr() const { return dtr_; }
    bool rts() const { return rts_; }

private:
    void deliverNext();

    EventQueue& events_;
    LineSettings device_;
    LineSettings port_;
    Deliver toDevice_;
    std::deque<uint8_t> outgoing_;
    EventQueue::Id nextDelivery_ = 0;
    bool sending_ = false;
    uint8_t status_ = clearToSend | dataSetReady | carrierDetect;
    bool dtr_ = false;
    bool rts_ = false;
};

} // namespace pc
