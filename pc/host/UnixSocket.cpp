/*
 * Builds Unix socket addresses and compares a peer's user with this process's effective one.
 */
#include "pc/host/UnixSocket.h"

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace pc::host {

bool fillAddress(sockaddr_un& addr, const std::string& path) {
    addr = {};
    addr.sun_family = AF_UNIX;
    // An equal length is refused too: the terminating null needs the last byte.
    if (path.size() >= sizeof(addr.sun_path)) {
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

} // namespace pc::host
