/*
 * Makes a pseudo-terminal pair and keeps both ends open, the master for the simulated device's
 * traffic and the slave for reading the line settings. plug checks the link's name, opens and
 * prepares the pair, and makes the link last, so the name leads to a terminal that is ready. A
 * failure on the way records problem_ first and then calls unplug, whose closing could change
 * errno. The two free functions at the end wait on and read descriptors of any kind.
 */
#include "pc/host/PseudoTerminal.h"

#include "pc/host/TtySpeeds.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace pc::host {

namespace {

std::string linkTarget(const std::string& path) {
    // readlink adds no terminating zero, so the string is built from the returned length. Anything
    // that is not a link gives an empty string.
    std::array<char, 256> target{};
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
    return n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : std::string();
}

// Why nothing may be put at `path`; empty when nothing stands there or only a link to a
// pseudo-terminal, which an earlier run left.
std::string occupied(const std::string& path) {
    // lstat rather than stat: a link left by an earlier run usually points at a terminal that is
    // gone, and following it would hide the link.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? "" : path + ": " + std::strerror(errno);
    }
    if (S_ISLNK(st.st_mode) && linkTarget(path).rfind("/dev/pts/", 0) == 0) {
        return "";
    }
    const char* what = S_ISDIR(st.st_mode)   ? "a directory"
                       : S_ISLNK(st.st_mode) ? "a link to something else than a pseudo-terminal"
                                             : "a file";
    return path + " is " + what + "; the link goes only where nothing is";
}

} // namespace

PseudoTerminal::PseudoTerminal(std::string link) : link_(std::move(link)) {}

PseudoTerminal::~PseudoTerminal() {
    unplug();
}

bool PseudoTerminal::plug() {
    unplug();
    problem_ = link_.empty() ? "" : occupied(link_);
    if (!problem_.empty()) {
        return false;
    }
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // grantpt and unlockpt must come before the slave is opened, which fails while the pair is
    // locked.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        problem_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
        unplug();
        return false;
    }
    terminal_ = ::ptsname(master_);
    slave_ = ::open(terminal_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) {
        problem_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
        unplug();
        return false;
    }
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    if (!link_.empty()) {
        // Where nothing stands the link is made in place, and fails should something appear
        // meanwhile; an earlier link is replaced in one step.
        struct stat st {};
        const bool earlierLink = ::lstat(link_.c_str(), &st) == 0;
        // symlink cannot overwrite, so an earlier link "com1" is replaced by making "com1.new" and
        // renaming it over "com1"; with no earlier link, "com1" is made directly.
        const std::string temporary = earlierLink ? link_ + ".new" : link_;
        ::unlink((link_ + ".new").c_str());
        if (::symlink(terminal_.c_str(), temporary.c_str()) != 0 ||
            (earlierLink && ::rename(temporary.c_str(), link_.c_str()) != 0)) {
            problem_ = "cannot link " + link_ + ": " + std::strerror(errno);
            // Without an earlier link the temporary name is the link's own, and whatever made
            // symlink fail there is not ours to remove.
            if (earlierLink) {
                ::unlink(temporary.c_str());
            }
            unplug();
            return false;
        }
    }
    return true;
}

void PseudoTerminal::unplug() {
    // terminal_ keeps its old name after unplugging, and the system may give that name to another
    // program's terminal, so the link is removed only while master_ is open.
    if (!link_.empty() && master_ >= 0 && linkTarget(link_) == terminal_) {
        ::unlink(link_.c_str());
    }
    for (int* fd : {&slave_, &master_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

std::string PseudoTerminal::read() {
    return master_ >= 0 ? readAvailable(master_) : std::string();
}

void PseudoTerminal::write(std::string_view bytes) {
    // Sends the rest after a partial write. A full terminal is waited on in steps of 100 ms, so
    // the call returns once all is taken or write fails for another reason.
    while (master_ >= 0 && !bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

uint32_t PseudoTerminal::charactersPerSecond() const {
    termios t{};
    if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) {
        return 0;
    }
    // The slave shows the settings the far end made, as both opened the same terminal. At 9600
    // baud, 8 data bits, no parity and one stop bit make 10 bits and 960 characters a second; 7
    // bits with parity and two stop bits make 11 and 872.
    const tcflag_t size = t.c_cflag & CSIZE;
    const uint32_t dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    const uint32_t frameBits =
        1 + dataBits + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
    return baudOf(::cfgetospeed(&t)) / frameBits;
}

std::vector<int> waitReadable(const std::vector<int>& fds, int timeoutMs) {
    std::vector<pollfd> polled;
    for (const int fd : fds) {
        polled.push_back({fd, POLLIN, 0});
    }
    std::vector<int> ready;
    // A timeout and a failed or interrupted poll alike give an empty list. poll reports hang-ups
    // and errors unasked, so any revents counts as ready.
    if (::poll(polled.data(), polled.size(), timeoutMs) > 0) {
        for (const pollfd& p : polled) {
            if (p.revents) {
                ready.push_back(p.fd);
            }
        }
    }
    return ready;
}

// Takes at most 256 bytes; more stays for the next call. The descriptor should be non-blocking or
// just reported by waitReadable, or the read may wait.
std::string readAvailable(int fd) {
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

} // namespace pc::host
