#include "pc/host/ServiceManager.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pc::host {

namespace {

constexpr const char* socketVariable = "NOTIFY_SOCKET";

// The manager's address, or false when the name is none a manager gives.
bool managerAddress(const std::string& name, sockaddr_un& address, socklen_t& length) {
    address = {};
    address.sun_family = AF_UNIX;
    if ((name[0] != '/' && name[0] != '@') || name.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name[0] == '@') {
        address.sun_path[0] = '\0'; // an abstract name is as long as it is, with no terminator
    }
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    return true;
}

} // namespace

bool notifyServiceManager(const char* state) {
    const char* value = std::getenv(socketVariable);
    if (!value || !*value) {
        return true;
    }
    const std::string name = value;
    ::unsetenv(socketVariable); // nothing this program starts speaks for it
    sockaddr_un address;
    socklen_t length = 0;
    if (!managerAddress(name, address, length)) {
        errno = EINVAL;
        return false;
    }
    // Never waits: a manager that does not read cannot stall the program.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    const std::size_t size = std::strlen(state);
    const ssize_t sent = ::sendto(fd, state, size, MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    const int error = errno;
    ::close(fd);
    errno = error;
    return sent == static_cast<ssize_t>(size);
}

} // namespace pc::host
