/*
 * Keeps the last data and control bytes in data_ and control_ and passes them to a ppdev device
 * that may come and go. Each access goes through request while fd_ is open, and otherwise through
 * reopenIfDue, which may open the device first. A failed request ends in lose, which closes the
 * device, so fd_ is -1 until a later access opens it again.
 */
#include "pc/host/PpdevLine.h"

#include "pc/EventLog.h"
#include "pc/host/CharacterDevice.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pc::host {

PpdevLine::Device PpdevLine::systemDevice() {
    return {[](const std::string& path) { return openCharacterDevice(path, O_RDWR | O_NOCTTY); },
            [](int fd, unsigned long request, void* argument) {
                return ::ioctl(fd, request, argument);
            },
            [](int fd) { ::close(fd); }};
}

PpdevLine::PpdevLine(EventQueue& events, std::string path, Device device)
    : events_(events), path_(std::move(path)), device_(std::move(device)) {}

PpdevLine::~PpdevLine() {
    if (fd_ >= 0) {
        request(PPRELEASE, nullptr);
        device_.close(fd_);
    }
}

bool PpdevLine::openDevice() {
    // Set before the attempt, so a failed one also has to wait out the interval. It starts at 0,
    // which lets the first access open the device at once.
    nextTry_ = events_.now() + reopenInterval;
    held_ = false;
    fd_ = device_.open(path_);
    if (fd_ < 0) {
        lose(std::strerror(errno));
        return false;
    }
    // Claimed, the port is this program's until it lets go; another program's claim fails.
    if (device_.control(fd_, PPCLAIM, nullptr) != 0) {
        if (errno == ENOTTY) {
            lose("not a parallel port");
        } else {
            loseToAnotherProgram();
        }
        return false;
    }
    if (!problem_.empty()) {
        logEvent(("Printer port " + path_ + " is back").c_str());
        problem_.clear();
    }
    // If the control request fails, lose has already closed the device, and the && keeps the data
    // request from using it.
    return request(PPWCONTROL, &control_) && request(PPWDATA, &data_);
}

void PpdevLine::closeDevice() {
    if (fd_ >= 0) {
        device_.close(fd_);
        fd_ = -1;
    }
}

void PpdevLine::lose(const std::string& why) {
    closeDevice();
    // problem_ also marks that the failure has been logged; only a successful claim clears it, so
    // repeated failures stay silent.
    if (problem_.empty()) {
        problem_ = "Printer port " + path_ + ": " + why;
        logEvent(problem_.c_str());
    }
}

// Said at every refused claim, not once: claims are tried at most once a second, and each
// selection that fails on it is to tell its operator why.
void PpdevLine::loseToAnotherProgram() {
    closeDevice();
    held_ = true;
    problem_ = path_ + " is in use by another program";
    logEvent(problem_.c_str());
}

// Opening sets both latches as last written.
bool PpdevLine::reopenIfDue() {
    return events_.now() >= nextTry_ && openDevice();
}

bool PpdevLine::request(unsigned long code, void* argument) {
    if (device_.control(fd_, code, argument) == 0) {
        return true;
    }
    lose(std::strerror(errno));
    return false;
}

void PpdevLine::writeData(uint8_t value) {
    // Stored before the device is tried, so an open made by this very call sends it: with the port
    // closed, writing 0x41 opens it and puts 0x41 on the data lines.
    data_ = value;
    if (fd_ >= 0) {
        request(PPWDATA, &data_);
    } else {
        reopenIfDue();
    }
}

void PpdevLine::writeControl(uint8_t value) {
    control_ = value;
    if (fd_ >= 0) {
        request(PPWCONTROL, &control_);
    } else {
        reopenIfDue();
    }
}

uint8_t PpdevLine::readStatus() {
    uint8_t status = idleStatus;
    if ((fd_ >= 0 || reopenIfDue()) && request(PPRSTATUS, &status)) {
        return status;
    }
    return idleStatus;
}

} // namespace pc::host
