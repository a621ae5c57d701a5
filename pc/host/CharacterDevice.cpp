/*
 * Resolves the links in a name first, then opens the resolved path without following another, and
 * compares what was opened with what was seen.
 */
#include "pc/host/CharacterDevice.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc::host {

int openCharacterDevice(const std::string& name, int flags) {
    char resolved[PATH_MAX];
    struct stat device {};
    if (!::realpath(name.c_str(), resolved) || ::lstat(resolved, &device) != 0) {
        return -1;
    }
    if (!S_ISCHR(device.st_mode)) {
        errno = ENODEV;
        return -1;
    }
    const int fd = ::open(resolved, flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // The file may have been replaced between the look and the open.
    struct stat opened {};
    // The device number is compared too, so a different character device now at that path is
    // refused.
    if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != device.st_rdev) {
        ::close(fd);
        errno = ENODEV;
        return -1;
    }
    return fd;
}

} // namespace pc::host
