#include "pc/host/InheritedDescriptors.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace pc::host {

namespace {

std::vector<int> inherited;

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

void openStandardOnNull() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (isOpen(fd)) {
            continue;
        }
        // The lowest free number is the one closed: the open lands on it.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null != fd) {
            std::_Exit(126); // a program whose standard streams cannot be made safe does nothing
        }
    }
}

std::vector<int> openAboveStandard() {
    std::vector<int> found;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) {
        return found;
    }
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd > 2 && fd != own) {
            found.push_back(static_cast<int>(fd));
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

void takeInheritedDescriptors() {
    openStandardOnNull();
    inherited = openAboveStandard();
}

void closeInheritedDescriptors(int keep) {
    for (const int fd : inherited) {
        if (fd != keep) {
            ::close(fd);
        }
    }
    inherited.clear();
}

} // namespace pc::host
