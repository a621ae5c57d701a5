#include "pc/host/PseudoTerminal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace pc::host {

PseudoTerminal::PseudoTerminal(std::string link) : link_(std::move(link)) {}

PseudoTerminal::~PseudoTerminal() {
    unplug();
}

bool PseudoTerminal::plug() {
    unplug();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        unplug();
        return false;
    }
    terminal_ = ::ptsname(master_);
    slave_ = ::open(terminal_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) {
        unplug();
        return false;
    }
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    if (!link_.empty()) {
        const std::string temporary = link_ + ".new";
        ::unlink(temporary.c_str());
        if (::symlink(terminal_.c_str(), temporary.c_str()) != 0 ||
            ::rename(temporary.c_str(), link_.c_str()) != 0) {
            unplug();
            return false;
        }
    }
    return true;
}

void PseudoTerminal::unplug() {
    if (!link_.empty() && master_ >= 0) {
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

std::vector<int> waitReadable(const std::vector<int>& fds, int timeoutMs) {
    std::vector<pollfd> polled;
    for (const int fd : fds) {
        polled.push_back({fd, POLLIN, 0});
    }
    std::vector<int> ready;
    if (::poll(polled.data(), polled.size(), timeoutMs) > 0) {
        for (const pollfd& p : polled) {
            if (p.revents) {
                ready.push_back(p.fd);
            }
        }
    }
    return ready;
}

std::string readAvailable(int fd) {
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

} // namespace pc::host
