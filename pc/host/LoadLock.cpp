#include "pc/host/LoadLock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc::host {

namespace {

// A program that loads holds the lock for milliseconds; one that holds it longer is stuck.
constexpr int attempts = 1000;
constexpr long retryNs = 10'000'000;

} // namespace

bool LoadLock::take(const std::string& directory, std::string& why) {
    release();
    const std::string path = directory + "/load.lock";
    // A link put in its place is never followed, and only a file of this user's is locked.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        why = "cannot use the load lock " + path + ": " +
              (fd < 0 ? std::strerror(errno) : "it is not this user's file");
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    for (int i = 0; i < attempts; ++i) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            break;
        }
        const timespec pause{0, retryNs};
        ::nanosleep(&pause, nullptr);
    }
    why = "the load lock " + path + " stays held by another program";
    ::close(fd);
    return false;
}

void LoadLock::release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN); // for the copies a fork made too
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace pc::host
