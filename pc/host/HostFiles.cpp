#include "pc/host/HostFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "pc/Dos.h"

namespace pc::host {

const int currentDirectory = AT_FDCWD;
const int standardInput = STDIN_FILENO;
const int standardOutput = STDOUT_FILENO;
const int standardError = STDERR_FILENO;

namespace {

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

FileResult fromHost(long value, uint16_t otherwise = dos::errorAccessDenied) {
    if (value < 0) {
        return {-1, dosErrorOf(errno, otherwise)};
    }
    return {value, 0};
}

} // namespace

FileResult openForReading(int directoryFd, const char* name) {
    return fromHost(::openat(directoryFd, name, O_RDONLY | O_CLOEXEC));
}

FileResult createTruncated(int directoryFd, const char* name) {
    return fromHost(::openat(directoryFd, name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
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

FileResult unlinkFile(int directoryFd, const char* name) {
    return fromHost(::unlinkat(directoryFd, name, 0));
}

FileResult renameFile(int directoryFd, const char* from, const char* to) {
    return fromHost(::renameat(directoryFd, from, directoryFd, to));
}

const char* environmentValue(const char* name) {
    return std::getenv(name);
}

void terminateProcess(uint8_t code) {
    std::exit(code);
}

} // namespace pc::host
