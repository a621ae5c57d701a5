// POSIX file work behind the DOS file services. Failures come back as the DOS error code that
// matches the host's errno.
#pragma once

#include "pc/DosHost.h"

#include <cstddef>
#include <cstdint>

namespace pc::host {

// A regular file only, and the open never waits: a directory, FIFO or device is refused.
FileResult openForReading(int directoryFd, const char* name);
// A new file named `prefix`, a dot and a random ending, written to `name` (`size` bytes); never
// an existing file nor through a link.
FileResult createUnique(int directoryFd, const char* prefix, char* name, size_t size);
// An exclusive advisory lock on the regular file `name` (made empty when missing), held by the
// descriptor until it is closed; still the file of that name when this returns. Waits up to
// `waitMs` for another holder.
FileResult lockNamed(int directoryFd, const char* name, int waitMs);
FileResult readSome(int fd, void* buffer, size_t count);
// Writes all of the bytes unless the host refuses; value is the number written.
FileResult writeAll(int fd, const void* buffer, size_t count);
FileResult closeFile(int fd);
FileResult syncToDisk(int fd);
FileResult unlinkFile(int directoryFd, const char* name);
// Replaces an existing target in one atomic step.
FileResult renameFile(int directoryFd, const char* from, const char* to);

} // namespace pc::host
