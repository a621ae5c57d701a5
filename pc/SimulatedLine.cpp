/*
 * Carries characters between a simulated device and the UART. The device's bytes queue up, and a
 * single pending event hands them over one character time apart, while the UART's bytes go to the
 * device's callback at once. Both directions pass through receiveFrame, with the sender's settings
 * first and the receiver's second.
 */
#include "pc/SimulatedLine.h"

#include "pc/Uart.h"

namespace pc {

SimulatedLine::SimulatedLine(EventQueue& events, const LineSettings& device, Deliver toDevice)
    : events_(events), device_(device), port_(device), toDevice_(std::move(toDevice)) {}

SimulatedLine::~SimulatedLine() {
    // The pending event captures this line, so it must not fire after destruction.
    events_.cancel(nextDelivery_);
}

void SimulatedLine::send(std::string_view bytes) {
    outgoing_.insert(outgoing_.end(), bytes.begin(), bytes.end());
    if (!sending_ && !outgoing_.empty()) {
        sending_ = true;
        nextDelivery_ =
            events_.at(events_.now() + device_.characterTime(), [this] { deliverNext(); });
    }
}

// The character whose frame has just ended reaches the UART; the next one starts now.
void SimulatedLine::deliverNext() {
    const uint8_t byte = outgoing_.front();
    outgoing_.pop_front();
    // Without a connected UART the character is lost, but the line keeps its pace.
    if (Uart* u = uart()) {
        const ReceivedCharacter c = receiveFrame(byte, device_, port_);
        u->receive(c.byte, static_cast<uint8_t>((c.framingError ? Uart::framingError : 0) |
                                                (c.parityError ? Uart::parityError : 0)));
    }
    // sending_ is still true during receive, so a send made from inside it only appends; its bytes
    // are picked up here instead of starting a second chain of events.
    sending_ = !outgoing_.empty();
    if (sending_) {
        nextDelivery_ =
            events_.at(events_.now() + device_.characterTime(), [this] { deliverNext(); });
    }
}

void SimulatedLine::transmit(uint8_t byte) {
    toDevice_(receiveFrame(byte, port_, device_).byte);
}

void SimulatedLine::setModemControl(bool dtr, bool rts) {
    dtr_ = dtr;
    rts_ = rts;
}

void SimulatedLine::setDeviceStatus(uint8_t status) {
    status_ = status;
    if (Uart* u = uart()) {
        u->modemStatusChanged();
    }
}

} // namespace pc
