/*
 * Opens, checks and appends to a trace file through a raw descriptor. traceWireFromEnvironment
 * takes the path from the environment, has open make the sink and moves it into the machine's wire
 * trace. Each write then adds one line, and a failed one is logged and returns false.
 */
#include "pc/host/TraceFile.h"

#include "pc/EventLog.h"
#include "pc/Machine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc::host {

namespace {

std::string reason(const std::string& path, int error) {
    return "cannot write " + path + " (" + std::strerror(error) + ")";
}

} // namespace

std::unique_ptr<TraceFile> TraceFile::open(const std::string& path, std::string& error) {
    // Not blocking at the open: a FIFO at the name would wait for a reader.
    const int fd = ::open(
        path.c_str(),
        O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = reason(path, errno);
        return nullptr;
    }
    // Asked of the open descriptor, not the path, so the answer holds for the very file written to
    // even if its name changes hands.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        error = "cannot write " + path + " (not a regular file of this user's)";
        return nullptr;
    }
    return std::make_unique<TraceFile>(fd, path);
}

TraceFile::~TraceFile() {
    ::close(fd_);
}

bool TraceFile::write(std::string_view line) {
    std::string text(line);
    text += '\n';
    std::size_t done = 0;
    // One call may take only part: of 10 bytes with 4 taken, done becomes 4 and the next call
    // offers the other 6.
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk.
            const int error = n < 0 ? errno : ENOSPC;
            logEvent(("Wire trace stopped: " + reason(path_, error)).c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void traceWireFromEnvironment(Machine& machine) {
    const char* path = std::getenv("QVTRACE");
    if (path == nullptr || *path == '\0') {
        return;
    }
    std::string error;
    std::unique_ptr<TraceFile> file = TraceFile::open(path, error);
    if (!file) {
        logEvent(("Wire trace off: " + error).c_str());
        return;
    }
    machine.wireTrace().start(std::move(file));
}

} // namespace pc::host
