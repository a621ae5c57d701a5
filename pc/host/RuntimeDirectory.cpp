/*
 * Picks the runtime directory from the environment, creates it if needed and checks it. A bad
 * directory is reported as text beside the path, not thrown, so a caller must look at the problem
 * before using the path.
 */
#include "pc/host/RuntimeDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pc::host {

namespace {

std::string systemError(int error) {
    return std::strerror(error);
}

std::string octalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The mode is given at creation only: the umask can take bits away, never add any.
std::string problemWith(const std::string& path) {
    const std::string where = "runtime directory " + path;
    // An entry that already exists is no failure here; it goes through the same checks as a new
    // one.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return "cannot make " + where + ": " + systemError(errno);
    }
    struct stat st {};
    // lstat sees a link as itself, so it is refused and not judged by its target.
    if (::lstat(path.c_str(), &st) != 0) {
        return "cannot use " + where + ": " + systemError(errno);
    }
    if (S_ISLNK(st.st_mode)) {
        return where + " is a symbolic link; it must be a directory";
    }
    if (!S_ISDIR(st.st_mode)) {
        return where + " is not a directory";
    }
    if (st.st_uid != ::geteuid()) {
        return where + " belongs to another user (uid " + std::to_string(st.st_uid) +
               "); it must be this user's own";
    }
    // Mode 0750 fails the first test, 0500 the second.
    if ((st.st_mode & 077) != 0 || (st.st_mode & 0700) != 0700) {
        return where + " has mode " + octalMode(st.st_mode) + "; it must be 0700";
    }
    return "";
}

std::string chosenPath() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("QUINT_RUNTIME_DIR"); dir && *dir) {
        return dir;
    }
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        return std::string(xdg) + "/quint";
    }
    return "/tmp/quint-" + std::to_string(::geteuid());
}

} // namespace

RuntimeDirectory runtimeDirectory() {
    RuntimeDirectory dir{chosenPath(), ""};
    dir.problem = problemWith(dir.path);
    return dir;
}

} // namespace pc::host
