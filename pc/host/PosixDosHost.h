// The DOS services' files, streams and console on the host: POSIX calls relative to the
// caller's directory, and the bounded console of a served call.
#pragma once

#include "pc/DosHost.h"

namespace pc::host {

class PosixDosHost : public DosHost {
public:
    FileResult openForReading(int directoryFd, const char* name) override;
    FileResult createUnique(int directoryFd, const char* prefix, char* name,
                            std::size_t size) override;
    FileResult lockNamed(int directoryFd, const char* name, int waitMs) override;
    FileResult readSome(int fd, void* buffer, std::size_t count) override;
    FileResult writeAll(int fd, const void* buffer, std::size_t count) override;
    FileResult closeFile(int fd) override;
    FileResult syncToDisk(int fd) override;
    FileResult unlinkFile(int directoryFd, const char* name) override;
    FileResult renameFile(int directoryFd, const char* from, const char* to) override;
    void writeConsole(int fd, const void* bytes, std::size_t count) override;
    const char* environmentValue(const char* name) override;
    bool consoleHasKeys() override;
    int consoleKey() override;
};

} // namespace pc::host
