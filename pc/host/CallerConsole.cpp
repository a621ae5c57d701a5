#include "pc/host/CallerConsole.h"

#include "pc/host/HostFiles.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace pc::host {

namespace {

// All the output of one call must be taken within this time.
constexpr int64_t graceNs = 200'000'000;

CallerConsole active;

int64_t monotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Once poll says it may be written, a terminal or a pipe takes at least one byte without
// waiting: so the bytes go one at a time, each after the console is ready for it.
bool writeByteInTime(int fd, uint8_t byte) {
    for (;;) {
        const int64_t left = active.deadlineNs - monotonicNs();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left / 1'000'000) + 1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready != 1 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            return false;
        }
        const ssize_t put = ::write(fd, &byte, 1);
        if (put < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        return put == 1;
    }
}

} // namespace

CallerConsole beginCallerConsole(int fd) {
    const CallerConsole previous = active;
    active = {fd, monotonicNs() + graceNs, false};
    return previous;
}

void endCallerConsole(const CallerConsole& previous) {
    active = previous;
}

void writeConsole(int fd, const void* bytes, std::size_t count) {
    if (fd != active.fd || active.fd < 0) {
        writeAll(fd, bytes, count);
        return;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (std::size_t i = 0; i < count && !active.dropping; ++i) {
        active.dropping = !writeByteInTime(fd, p[i]);
    }
}

} // namespace pc::host
