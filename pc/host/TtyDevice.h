// The terminal device a COM line names (QVCOMn), opened only when it is a terminal and only
// when it is the same device as before. A name that is a link (/dev/serial/by-id/..., a
// simulator's link) is followed afresh at every open: the link is what names the device. A
// pseudo-terminal named by its number is the one first opened there and no other: the number
// goes to another program's terminal once that one is gone. Other device names (/dev/ttyS0,
// /dev/ttyUSB0) name a port of this machine and are opened whenever they are there.
#pragma once

#include <ctime>
#include <string>
#include <sys/stat.h>

namespace pc::host {

class TtyDevice {
public:
    explicit TtyDevice(std::string name) : name_(std::move(name)) {}

    // A descriptor of the device, read-write, non-blocking, never the controlling terminal, and
    // this program's alone (a lock on the device and TIOCEXCL); -1 when it is missing, is not a
    // terminal, is not the one opened before, or another program holds it.
    int open();
    // Whether the last open failed because another program holds the device.
    bool heldElsewhere() const { return heldElsewhere_; }
    // Gives the device up for other programs and closes `fd`.
    static void close(int fd);
    const std::string& name() const { return name_; }
    // The device opened last hung up or failed: a pseudo-terminal named by number is gone for
    // good then.
    void lost() { gone_ = pinned_; }

private:
    bool isKnown(const struct stat& device) const;

    std::string name_;
    // The pseudo-terminal a bare name found first.
    bool pinned_ = false;
    dev_t pinnedDevice_ = 0;
    timespec pinnedCreation_{};
    bool gone_ = false;
    bool heldElsewhere_ = false;
};

} // namespace pc::host
