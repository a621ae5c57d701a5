/*
 * Wraps POSIX calls so that each result is a FileResult: a value with error 0, or -1 with a DOS
 * error code. Files opened for reading or locking pass one check that keeps regular files only.
 * Names are looked up from the directory descriptor the caller passes, and a descriptor returned
 * is the caller's to close.
 */
#include "pc/host/HostFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "pc/Dos.h"

namespace pc::host {

namespace {

// `otherwise` stands in for an errno not listed: EIO from a read becomes errorReadFault, but EBADF
// is errorInvalidHandle whatever the call.
uint16_t dosErrorOf(int error, uint16_t otherwise) {
    switch (error) {
    case ENOENT:
        return dos::errorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return dos::errorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
        return dos::errorAccessDenied;
    case EBADF:
        return dos::errorInvalidHandle;
    default:
        return otherwise;
    }
}

// Reads errno, so nothing that may change it can run between the failed call and this one.
FileResult fromHost(long value, uint16_t otherwise = dos::errorAccessDenied) {
    if (value < 0) {
        return {-1, dosErrorOf(errno, otherwise)};
    }
    return {value, 0};
}

// Takes over `fd` and closes it on refusal. Checking the open descriptor, not the name, means the
// file checked is the file used.
FileResult keepRegular(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return {-1, dos::errorAccessDenied};
    }
    return {fd, 0};
}

// `length` is at most 16, the size of `noise`, and `ending` holds one byte more. A byte picks one
// of 62 characters: 65 % 62 = 3 gives 'D'.
void writeRandomEnding(char* ending, size_t length) {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[16] = {};
    [[maybe_unused]] ssize_t got = ::getrandom(noise, length, 0);
    for (size_t i = 0; i < length; ++i) {
        ending[i] = letters[noise[i] % (sizeof letters - 1)];
    }
    ending[length] = '\0';
}

// Device and inode together identify a file. A missing name, or a link now in its place, is no
// match.
bool isStillNamed(int directoryFd, const char* name, int fd) {
    struct stat named {
    }, held{};
    return ::fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

} // namespace

// Opened without waiting (a FIFO would wait for a writer), then kept only when it is a file.
FileResult openForReading(int directoryFd, const char* name) {
    const int fd = ::openat(directoryFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return fd < 0 ? fromHost(fd) : keepRegular(fd);
}

FileResult createUnique(int directoryFd, const char* prefix, char* name, size_t size) {
    constexpr size_t endingLength = 6;
    const int prefixLength = std::snprintf(name, size, "%s.", prefix);
    // The ending and its terminator must fit: prefix "TMP" gives 4 + 6 = 10, so `size` must be at
    // least 11.
    if (prefixLength < 0 || static_cast<size_t>(prefixLength) + endingLength >= size) {
        return {-1, dos::errorPathNotFound};
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        writeRandomEnding(name + prefixLength, endingLength);
        const int fd =
            ::openat(directoryFd, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // O_EXCL makes a taken name fail with EEXIST, the one error that another ending can cure.
        if (fd >= 0 || errno != EEXIST) {
            return fromHost(fd);
        }
    }
    return {-1, dos::errorAccessDenied};
}

FileResult lockNamed(int directoryFd, const char* name, int waitMs) {
    // Set once, so opening the file again after a rename does not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const int opened =
            ::openat(directoryFd, name,
                     O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        const FileResult file = opened < 0 ? fromHost(opened) : keepRegular(opened);
        if (file.value < 0) {
            return file;
        }
        const int fd = static_cast<int>(file.value);
        // Polled, since a blocking flock has no time limit. The lock is tried before the clock is
        // read, so `waitMs` 0 still gets an attempt.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                return {-1, dos::errorLockViolation};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The holder before may have renamed another file into the name: lock that one then.
        if (isStillNamed(directoryFd, name, fd)) {
            return file;
        }
        ::close(fd);
    }
}

FileResult readSome(int fd, void* buffer, size_t count) {
    ssize_t got;
    do {
        got = ::read(fd, buffer, count);
    } while (got < 0 && errno == EINTR);
    return fromHost(got, dos::errorReadFault);
}

FileResult writeAll(int fd, const void* buffer, size_t count) {
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t put = ::write(fd, bytes + done, count - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // A short count is how DOS tells of a full disk; an error only when nothing went out.
            if (done > 0) {
                // With 512 of 1000 bytes written when the disk fills, the result is value 512 and
                // error 0.
                break;
            }
            return {-1, put < 0 ? dosErrorOf(errno, dos::errorWriteFault) : dos::errorWriteFault};
        }
        done += static_cast<size_t>(put);
    }
    return {static_cast<long>(done), 0};
}

FileResult closeFile(int fd) {
    return fromHost(::close(fd), dos::errorWriteFault);
}

FileResult syncToDisk(int fd) {
    return fromHost(::fsync(fd), dos::errorWriteFault);
}

// Without AT_REMOVEDIR a directory is refused, on Linux with EISDIR, which becomes
// errorAccessDenied.
FileResult unlinkFile(int directoryFd, const char* name) {
    return fromHost(::unlinkat(directoryFd, name, 0));
}

FileResult renameFile(int directoryFd, const char* from, const char* to) {
    return fromHost(::renameat(directoryFd, from, directoryFd, to));
}

} // namespace pc::host
