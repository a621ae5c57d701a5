/*
 * Forwards the DOS services' host calls to the free functions of pc::host, the C library and the
 * terminal helpers, keeping no state of its own, so descriptors and results pass through
 * unchanged.
 */
#include "pc/host/PosixDosHost.h"

#include "pc/CallerContext.h"
#include "pc/host/CallerConsole.h"
#include "pc/host/HostFiles.h"
#include "pc/host/RawTerminal.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace pc::host {

// The caller's context hands its descriptors to the POSIX calls as they are.
static_assert(CallerContext::ownDirectory == AT_FDCWD);
// Services may therefore pass a stream of the context as the fd of readSome, writeAll or
// writeConsole without translating it.
static_assert(CallerContext::standardInput == STDIN_FILENO);
static_assert(CallerContext::standardOutput == STDOUT_FILENO);
static_assert(CallerContext::standardError == STDERR_FILENO);

FileResult PosixDosHost::openForReading(int directoryFd, const char* name) {
    // The host:: is needed here and in the forwarders below: the bare name would find the member
    // function first, and the call would recurse without end.
    return host::openForReading(directoryFd, name);
}

FileResult PosixDosHost::createUnique(int directoryFd, const char* prefix, char* name,
                                      std::size_t size) {
    return host::createUnique(directoryFd, prefix, name, size);
}

FileResult PosixDosHost::lockNamed(int directoryFd, const char* name, int waitMs) {
    return host::lockNamed(directoryFd, name, waitMs);
}

FileResult PosixDosHost::readSome(int fd, void* buffer, std::size_t count) {
    return host::readSome(fd, buffer, count);
}

FileResult PosixDosHost::writeAll(int fd, const void* buffer, std::size_t count) {
    return host::writeAll(fd, buffer, count);
}

FileResult PosixDosHost::closeFile(int fd) {
    return host::closeFile(fd);
}

FileResult PosixDosHost::syncToDisk(int fd) {
    return host::syncToDisk(fd);
}

FileResult PosixDosHost::unlinkFile(int directoryFd, const char* name) {
    return host::unlinkFile(directoryFd, name);
}

FileResult PosixDosHost::renameFile(int directoryFd, const char* from, const char* to) {
    return host::renameFile(directoryFd, from, to);
}

void PosixDosHost::writeConsole(int fd, const void* bytes, std::size_t count) {
    host::writeConsole(fd, bytes, count);
}

const char* PosixDosHost::environmentValue(const char* name) {
    // Null when the variable is not set. The text belongs to the environment: callers must not
    // free or change it, and should copy it if the environment may change later.
    return std::getenv(name);
}

bool PosixDosHost::consoleHasKeys() {
    return inputIsTerminal();
}

int PosixDosHost::consoleKey() {
    return typedByte();
}

} // namespace pc::host
