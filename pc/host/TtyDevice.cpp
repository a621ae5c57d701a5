#include "pc/host/TtyDevice.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace pc::host {

namespace {

// Linux gives the terminal ends of pseudo-terminals the majors 136 to 143.
constexpr unsigned firstPseudoTerminalMajor = 136;
constexpr unsigned lastPseudoTerminalMajor = 143;

bool isPseudoTerminal(const struct stat& device) {
    const unsigned m = major(device.st_rdev);
    return m >= firstPseudoTerminalMajor && m <= lastPseudoTerminalMajor;
}

// The device file at the end of the name's links, not opened yet.
bool resolve(const std::string& name, std::string& path, struct stat& device) {
    char resolved[PATH_MAX];
    if (!::realpath(name.c_str(), resolved) || ::lstat(resolved, &device) != 0 ||
        !S_ISCHR(device.st_mode)) {
        return false;
    }
    path = resolved;
    return true;
}

bool isLink(const std::string& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

// A pseudo-terminal's device file is made when the terminal is; one made later at the same
// number is another terminal.
bool TtyDevice::isKnown(const struct stat& device) const {
    return device.st_rdev == pinnedDevice_ && device.st_ctim.tv_sec == pinnedCreation_.tv_sec &&
           device.st_ctim.tv_nsec == pinnedCreation_.tv_nsec;
}

int TtyDevice::open() {
    heldElsewhere_ = false;
    std::string path;
    struct stat device {};
    if (!resolve(name_, path, device)) {
        return -1;
    }
    const bool pins = !isLink(name_) && isPseudoTerminal(device);
    if (pins && pinned_ && (gone_ || !isKnown(device))) {
        return -1;
    }
    // Only a character device is opened at all, and only the one just looked at.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    heldElsewhere_ = fd < 0 && errno == EBUSY; // another program made it exclusive
    if (fd < 0) {
        return -1;
    }
    struct stat opened {};
    termios settings{};
    if (::fstat(fd, &opened) != 0 || opened.st_rdev != device.st_rdev ||
        ::tcgetattr(fd, &settings) != 0) {
        ::close(fd);
        return -1;
    }
    // Two programs driving one radio lose each other's commands: the line has one owner. The
    // lock speaks to programs that lock as well; TIOCEXCL keeps out those that merely open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere_ = errno == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    ::ioctl(fd, TIOCEXCL);
    if (pins && !pinned_) {
        pinned_ = true;
        pinnedDevice_ = device.st_rdev;
        pinnedCreation_ = device.st_ctim;
    }
    return fd;
}

void TtyDevice::close(int fd) {
    ::ioctl(fd, TIOCNXCL);
    ::close(fd); // and the lock with it
}

} // namespace pc::host
