// A service manager's notification socket, as $NOTIFY_SOCKET names it: a path, or "@" and an
// abstract name; what the programs it started tell it is read back one datagram at a time.
#pragma once

#include <cstddef>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace e2e {

class ServiceManagerSocket {
public:
    explicit ServiceManagerSocket(const std::string& name) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.data(), name.size());
        if (name[0] == '@') {
            address.sun_path[0] = '\0';
        }
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
    }
    ~ServiceManagerSocket() { ::close(fd_); }
    ServiceManagerSocket(const ServiceManagerSocket&) = delete;
    ServiceManagerSocket& operator=(const ServiceManagerSocket&) = delete;

    bool bound() const { return bound_; }
    // The next datagram within `waitMs`; empty when none comes.
    std::string received(int waitMs = 5000) const {
        pollfd wait{fd_, POLLIN, 0};
        char text[256];
        if (::poll(&wait, 1, waitMs) != 1) {
            return {};
        }
        const ssize_t n = ::recv(fd_, text, sizeof(text), MSG_DONTWAIT);
        return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
    }

private:
    int fd_ = -1;
    bool bound_ = false;
};

} // namespace e2e
