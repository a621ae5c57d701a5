#include "pc/host/TtyLine.h"

#include "pc/Uart.h"
#include "pc/host/HostBackend.h"
#include "pc/host/TtySpeeds.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace pc::host {

namespace {

tcflag_t characterSize(int dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

} // namespace

TtyLine::TtyLine(HostBackend& backend, EventQueue& events, std::string path)
    : backend_(backend), events_(events), device_(std::move(path)) {}

TtyLine::~TtyLine() {
    backend_.forgetWrite(*this);
    events_.cancel(delivery_);
    events_.cancel(reopen_);
    if (fd_ >= 0) {
        backend_.unwatch(fd_);
        TtyDevice::close(fd_);
    }
}

bool TtyLine::openDevice() {
    fd_ = device_.open();
    // Told once while it lasts; the line is looked for again as a missing one is.
    if (fd_ < 0 && device_.heldElsewhere() && !heldToldOf_) {
        heldToldOf_ = true;
        backend_.logEvent((device_.name() + " is in use by another program").c_str());
    }
    if (fd_ < 0) {
        return false;
    }
    heldToldOf_ = false;
    applySettings();
    applyModemControl();
    watch();
    if (Uart* u = uart()) {
        u->modemStatusChanged();
    }
    return true;
}

void TtyLine::closeDevice() {
    backend_.unwatch(fd_);
    watched_ = noEvents;
    TtyDevice::close(fd_);
    fd_ = -1;
    outgoing_.clear();
    if (Uart* u = uart()) {
        u->modemStatusChanged();
    }
}

void TtyLine::loseDevice() {
    device_.lost();
    closeDevice();
}

void TtyLine::lookAgainLater() {
    reopen_ = events_.at(events_.now() + reopenInterval, [this] {
        reopen_ = 0;
        if (inUse() && !openDevice()) {
            lookAgainLater();
        }
    });
}

void TtyLine::applySettings() const {
    termios t{};
    if (fd_ < 0 || ::tcgetattr(fd_, &t) != 0) {
        return;
    }
    ::cfmakeraw(&t);
    t.c_cflag &= static_cast<tcflag_t>(~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS));
    t.c_cflag |= CLOCAL | CREAD | characterSize(settings_.dataBits());
    if (settings_.stopBits() == 2) {
        t.c_cflag |= CSTOPB;
    }
    if (settings_.hasParity()) {
        t.c_cflag |= PARENB;
        if (!(settings_.lcr & LineSettings::evenParity)) {
            t.c_cflag |= PARODD;
        }
        if (settings_.lcr & LineSettings::stickParity) {
            t.c_cflag |= CMSPAR;
        }
    }
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speedFor(settings_.baud()));
    ::cfsetospeed(&t, speedFor(settings_.baud()));
    ::tcsetattr(fd_, TCSANOW, &t);
}

void TtyLine::applyModemControl() const {
    if (fd_ < 0) {
        return;
    }
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    // A pseudo-terminal has no modem lines; the calls fail there and that is fine.
    ::ioctl(fd_, dtr_ ? TIOCMBIS : TIOCMBIC, &dtr);
    ::ioctl(fd_, rts_ ? TIOCMBIS : TIOCMBIC, &rts);
}

void TtyLine::setSettings(const LineSettings& settings) {
    settings_ = settings;
    applySettings();
}

// The device is held open only while a program uses the port, as its raised DTR or RTS shows;
// other programs of the station may name the same device and never touch the port.
void TtyLine::setModemControl(bool dtr, bool rts) {
    writeQueuedFirst();
    dtr_ = dtr;
    rts_ = rts;
    if (inUse() && fd_ < 0 && reopen_ == 0) {
        if (!openDevice()) {
            lookAgainLater();
        }
    } else if (!inUse()) {
        events_.cancel(reopen_);
        reopen_ = 0;
        heldToldOf_ = false; // the next program to use the port hears it again
        if (fd_ >= 0) {
            closeDevice();
        }
    } else {
        applyModemControl();
    }
}

uint8_t TtyLine::modemStatus() const {
    if (fd_ < 0) {
        return 0;
    }
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) {
        // No modem lines (a pseudo-terminal): the device is there and ready.
        return clearToSend | dataSetReady | carrierDetect;
    }
    return static_cast<uint8_t>(
        ((lines & TIOCM_CTS) ? clearToSend : 0) | ((lines & TIOCM_DSR) ? dataSetReady : 0) |
        ((lines & TIOCM_RNG) ? ringIndicator : 0) | ((lines & TIOCM_CAR) ? carrierDetect : 0));
}

void TtyLine::watch() {
    short events = 0;
    if (incoming_.size() < readAhead) {
        events |= POLLIN;
    }
    if (!outgoing_.empty() && !writeDue_) {
        events |= POLLOUT; // the tty took only part of them
    }
    if (events != watched_) {
        watched_ = events;
        backend_.watch(fd_, events, [this](short revents) { onReady(revents); });
    }
}

void TtyLine::onReady(short revents) {
    const ssize_t read = (revents & POLLIN) ? readAvailable() : 0;
    if (fd_ >= 0 && (revents & POLLOUT)) {
        writePending();
    }
    // A hang-up is final once nothing more is left to read.
    if (fd_ >= 0 && read <= 0 && (revents & (POLLHUP | POLLERR | POLLNVAL))) {
        loseDevice();
    }
    watchOrLookAgain();
}

void TtyLine::watchOrLookAgain() {
    if (fd_ < 0) {
        lookAgainLater();
        return;
    }
    watch();
}

// The count of bytes read; 0 when none were there (a raw tty reads 0 then), -1 when the device
// failed and was closed.
ssize_t TtyLine::readAvailable() {
    uint8_t buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
        incoming_.insert(incoming_.end(), buffer, buffer + n);
        scheduleDelivery(0);
        return n;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
        loseDevice();
        return -1;
    }
    return 0;
}

void TtyLine::writePending() {
    const ssize_t n = ::write(fd_, outgoing_.data(), outgoing_.size());
    if (n > 0) {
        outgoing_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        loseDevice();
    }
}

// The bytes of one wake go to the tty in one write, just before the program next waits; the
// tty's driver sends them at the line's baud rate, one after the other, as the UART would have.
void TtyLine::transmit(uint8_t byte) {
    if (fd_ < 0) {
        return; // nobody at the other end
    }
    outgoing_.push_back(static_cast<char>(byte));
    if (!writeDue_) {
        writeDue_ = true;
        backend_.writeBeforeWaiting(*this);
    }
}

void TtyLine::writeNow() {
    writeDue_ = false;
    if (fd_ < 0) {
        return; // closed since: it is looked for already, or not in use
    }
    writeQueuedFirst();
    watchOrLookAgain();
}

// Bytes the UART sent go out before the modem lines change, or the port closes.
void TtyLine::writeQueuedFirst() {
    if (fd_ >= 0 && !outgoing_.empty()) {
        writePending();
    }
}

// The next character as soon as the UART has taken the last one, else a character time later:
// the host reads bytes in bursts, which a UART without FIFO would lose to overruns.
void TtyLine::scheduleDelivery(Time delay) {
    if (!delivering_ && !incoming_.empty()) {
        delivering_ = true;
        delivery_ = events_.at(events_.now() + delay, [this] {
            delivering_ = false;
            deliverNext();
        });
    }
}

void TtyLine::deliverNext() {
    Uart* u = uart();
    if (!u || u->holdsUnreadByte() || incoming_.empty()) {
        scheduleDelivery(settings_.characterTime());
        return;
    }
    u->receive(incoming_.front());
    incoming_.pop_front();
    if (fd_ >= 0 && incoming_.size() + 1 == readAhead) {
        watch();
    }
    scheduleDelivery(0);
}

} // namespace pc::host
