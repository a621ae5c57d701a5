/*
 * Answers DOS file requests with only the process's standard output and error. Requests to open,
 * create, lock, read, close, delete or rename fail with a fixed DOS error, while writing and
 * syncing accept just the two descriptors that streamOf maps to a stream.
 */
#include "pc/StandardStreamsHost.h"

#include "pc/CallerContext.h"
#include "pc/Dos.h"

#include <cstdio>
#include <cstdlib>

namespace pc {

namespace {

FileResult failure(uint16_t code) {
    // -1 marks the failure and the DOS error goes beside it; successful results carry error 0.
    return {-1, code};
}

std::FILE* streamOf(int fd) {
    switch (fd) {
    case CallerContext::standardOutput:
        return stdout;
    case CallerContext::standardError:
        return stderr;
    default:
        return nullptr;
    }
}

} // namespace

FileResult StandardStreamsHost::openForReading(int, const char*) {
    return failure(dos::errorFileNotFound);
}

FileResult StandardStreamsHost::createUnique(int, const char*, char*, std::size_t) {
    return failure(dos::errorAccessDenied);
}

FileResult StandardStreamsHost::lockNamed(int, const char*, int) {
    return failure(dos::errorAccessDenied);
}

FileResult StandardStreamsHost::readSome(int, void*, std::size_t) {
    return failure(dos::errorReadFault);
}

// Unbuffered, as the descriptors behind them are written elsewhere.
FileResult StandardStreamsHost::writeAll(int fd, const void* buffer, std::size_t count) {
    std::FILE* stream = streamOf(fd);
    if (!stream) {
        return failure(dos::errorInvalidHandle);
    }
    const std::size_t put = std::fwrite(buffer, 1, count, stream);
    std::fflush(stream);
    // A partial write succeeds with the smaller count: 3 of 10 bytes returns 3. Only a non-empty
    // request of which nothing was taken is an error; a request for 0 bytes returns 0.
    if (put == 0 && count > 0) {
        return failure(dos::errorWriteFault);
    }
    return {static_cast<long>(put), 0};
}

FileResult StandardStreamsHost::closeFile(int) {
    return failure(dos::errorInvalidHandle);
}

FileResult StandardStreamsHost::syncToDisk(int fd) {
    // writeAll flushes after each write, so only the descriptor is left to check.
    return streamOf(fd) ? FileResult{0, 0} : failure(dos::errorInvalidHandle);
}

FileResult StandardStreamsHost::unlinkFile(int, const char*) {
    return failure(dos::errorFileNotFound);
}

FileResult StandardStreamsHost::renameFile(int, const char*, const char*) {
    return failure(dos::errorFileNotFound);
}

void StandardStreamsHost::writeConsole(int fd, const void* bytes, std::size_t count) {
    // The result is dropped, so the caller is not told of a failed write.
    writeAll(fd, bytes, count);
}

const char* StandardStreamsHost::environmentValue(const char* name) {
    return std::getenv(name);
}

} // namespace pc
