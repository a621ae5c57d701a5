/*
 * Builds a temporary directory and three in-memory capture files, installs them as the caller's
 * context, and undoes it all in the destructor. The file helpers work by name inside the
 * directory, while the captures are read through their descriptors.
 */
#include "pc/host/ScratchContext.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace pc::host {

namespace {

std::string makeDirectory() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X in place, so the pattern must be writable and is itself the
    // result.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quint-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a scratch directory");
    }
    return pattern;
}

int makeCapture(const char* name) {
    int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot make a capture");
    }
    return fd;
}

} // namespace

ScratchContext::ScratchContext() : directory(makeDirectory()) {
    context.directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (context.directoryFd < 0) {
        throw std::runtime_error("cannot open the scratch directory");
    }
    context.stdoutFd = makeCapture("stdout");
    context.stderrFd = makeCapture("stderr");
    context.consoleFd = makeCapture("console");
    // The scopes come last because the context they are given must already hold its open
    // descriptors.
    scope.emplace(context);
    filesScope.emplace(files);
}

ScratchContext::~ScratchContext() {
    // Both scopes end before the descriptors behind them are closed.
    filesScope.reset();
    scope.reset();
    ::close(context.consoleFd);
    ::close(context.stderrFd);
    ::close(context.stdoutFd);
    ::close(context.directoryFd);
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

void ScratchContext::writeFile(const std::string& name, std::string_view bytes) const {
    std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> ScratchContext::readFile(const std::string& name) const {
    std::ifstream in(directory + "/" + name, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool ScratchContext::exists(const std::string& name) const {
    // The link itself is examined, so a dangling one exists too.
    return std::filesystem::exists(std::filesystem::symlink_status(directory + "/" + name));
}

// Truncating alone would leave the offset at the old end; the final rewind lets the next write
// through this descriptor start at 0, without a gap of zero bytes.
std::string ScratchContext::take(int fd) {
    std::string bytes;
    char block[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) {
        bytes.append(block, static_cast<size_t>(got));
    }
    if (::ftruncate(fd, 0) != 0) {
        throw std::runtime_error("cannot empty a capture");
    }
    ::lseek(fd, 0, SEEK_SET);
    return bytes;
}

} // namespace pc::host
