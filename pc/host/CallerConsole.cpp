#include "pc/host/CallerConsole.h"

#include "pc/host/HostFiles.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace pc::host {

namespace {

CallerConsole active;

// Once poll says it may be written, a terminal or a pipe takes at least one byte without
// waiting: so the bytes go one at a time, each only when the console is ready for it now.
bool writeByteNow(int fd, uint8_t byte) {
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready != 1 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            return false;
        }
        const ssize_t put = ::write(fd, &byte, 1);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        return put == 1;
    }
}

} // namespace

CallerConsole beginCallerConsole(int fd) {
    const CallerConsole previous = active;
    active = {fd, false};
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
        active.dropping = !writeByteNow(fd, p[i]);
    }
}

} // namespace pc::host
