// A UART's line on a host tty (QVCOMn names it, /dev/ttyUSB0 say). The divisor and LCR become
// the tty's speed and framing, DTR and RTS its modem lines, and MSR reads its modem status. The
// device is open while DTR or RTS is on, that is while a program has the port open.
// Only a terminal is opened (TtyDevice says which); anything else leaves the line as quiet as a
// missing device. When the device goes away (an adapter unplugged, a pseudo-terminal closed) the
// line goes quiet: bytes sent are dropped, nothing arrives, and the device is looked for again
// once a second; when the same device is back it reopens with the same settings and traffic
// resumes.
#pragma once

#include "pc/EventQueue.h"
#include "pc/UartLine.h"
#include "pc/host/PendingWrite.h"
#include "pc/host/TtyDevice.h"

#include <cstdint>
#include <deque>
#include <string>
#include <sys/types.h>

namespace pc::host {

class HostBackend;

class TtyLine : public UartLine, private PendingWrite {
public:
    static constexpr Time reopenInterval = pitHz;
    // Bytes read ahead of the UART; the tty is not read while this many wait.
    static constexpr std::size_t readAhead = 4096;

    TtyLine(HostBackend& backend, EventQueue& events, std::string path);
    ~TtyLine() override;
    TtyLine(const TtyLine&) = delete;
    TtyLine& operator=(const TtyLine&) = delete;

    void transmit(uint8_t byte) override;
    void setSettings(const LineSettings& settings) override;
    void setModemControl(bool dtr, bool rts) override;
    uint8_t modemStatus() const override;
    bool pacesItself() const override { return true; }

    bool isOpen() const { return fd_ >= 0; }
    // A program uses the port, and its device could not be had: another program holds it.
    bool heldElsewhere() const { return inUse() && fd_ < 0 && device_.heldElsewhere(); }

private:
    bool inUse() const { return dtr_ || rts_; }
    bool openDevice();
    void closeDevice();
    void loseDevice(); // it hung up or failed
    void lookAgainLater();
    void applySettings() const;
    void applyModemControl() const;
    void watch();
    // After a read or write: waits on the device, or looks for it again once it was lost.
    void watchOrLookAgain();
    void onReady(short revents);
    ssize_t readAvailable();
    void writeNow() override;
    void writePending();
    void writeQueuedFirst();
    void deliverNext();
    void scheduleDelivery(Time delay);

    HostBackend& backend_;
    EventQueue& events_;
    TtyDevice device_;
    int fd_ = -1;
    static constexpr short noEvents = -1;
    short watched_ = noEvents; // what the backend waits for on fd_
    LineSettings settings_;
    bool dtr_ = false;
    bool rts_ = false;
    std::deque<uint8_t> incoming_;
    std::string outgoing_;
    bool writeDue_ = false; // outgoing_ waits for the backend's turn, not for the tty
    EventQueue::Id delivery_ = 0;
    bool delivering_ = false;
    EventQueue::Id reopen_ = 0;
    bool heldToldOf_ = false;
};

} // namespace pc::host
