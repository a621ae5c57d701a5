// What the DOS services need of the operating system under them: files and standard streams by
// descriptor, console output and the environment. A machine's backend provides it
// (MachineBackend::dosHost); descriptors are the host's, as the caller's context carries them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// A host descriptor or count, or -1 with `error` set to a DOS error code.
struct FileResult {
    long value;
    uint16_t error;
};

class DosHost {
public:
    virtual ~DosHost() = default;

    // A regular file only, and the open never waits: a directory, FIFO or device is refused.
    virtual FileResult openForReading(int directoryFd, const char* name) = 0;
    // A new file named `prefix`, a dot and a random ending, written to `name` (`size` bytes);
    // never an existing file nor through a link.
    virtual FileResult createUnique(int directoryFd, const char* prefix, char* name,
                                    std::size_t size) = 0;
    // An exclusive lock on the regular file `name` (made empty when missing), held by the
    // descriptor until it is closed. Waits up to `waitMs` for another holder.
    virtual FileResult lockNamed(int directoryFd, const char* name, int waitMs) = 0;
    virtual FileResult readSome(int fd, void* buffer, std::size_t count) = 0;
    // Writes all of the bytes unless the host refuses; value is the number written.
    virtual FileResult writeAll(int fd, const void* buffer, std::size_t count) = 0;
    virtual FileResult closeFile(int fd) = 0;
    virtual FileResult syncToDisk(int fd) = 0;
    virtual FileResult unlinkFile(int directoryFd, const char* name) = 0;
    // Replaces an existing target in one atomic step.
    virtual FileResult renameFile(int directoryFd, const char* from, const char* to) = 0;

    // Direct console output to the console `fd`.
    virtual void writeConsole(int fd, const void* bytes, std::size_t count) = 0;
    // The value of an environment variable, or null when it is not set.
    virtual const char* environmentValue(const char* name) = 0;
    // The program's keyboard at its console: whether keys can be read from it one by one, and
    // the next key typed (-1 when none is waiting), without echo and without waiting.
    virtual bool consoleHasKeys() { return false; }
    virtual int consoleKey() { return -1; }
};

} // namespace pc
