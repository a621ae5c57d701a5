#include "pc/host/RuntimeDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pc::host {

namespace {

bool makePrivate(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool isPrivateToUser(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

std::string runtimeDirectory() {
    if (const char* dir = std::getenv("QUINT_RUNTIME_DIR"); dir && *dir) {
        return makePrivate(dir) ? dir : "";
    }
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        const std::string dir = std::string(xdg) + "/quint";
        return makePrivate(dir) ? dir : "";
    }
    const std::string dir = "/tmp/quint-" + std::to_string(::geteuid());
    return makePrivate(dir) && isPrivateToUser(dir) ? dir : "";
}

} // namespace pc::host
