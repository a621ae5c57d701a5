/*
 * Listens on a Unix socket and turns two-byte packets into calls on the keyboard controller. The
 * constructor binds and listens, then has the backend watch the listener; accept adds a watch for
 * each client it keeps, and readClient passes whole packets to apply. clients_ holds the open
 * client descriptors, and listener_ stays -1 when the socket could not be set up. The static
 * connect is the other end, which a sending program calls.
 */
#include "pc/host/KeySocket.h"

#include "pc/EventLog.h"
#include "pc/host/HostBackend.h"
#include "pc/host/UnixSocket.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc::host {

namespace {

constexpr int listenBacklog = 4;

int seqpacketSocket() {
    return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// True when a program answers at `addr`: the name is in use, not left over from one gone.
bool someoneListens(const sockaddr_un& addr) {
    // A socket file whose program has gone refuses the connection, so only a live listener lets
    // this succeed. That listener sees the probe as a client that leaves at once.
    const int probe = seqpacketSocket();
    const bool answered =
        probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0) {
        ::close(probe);
    }
    return answered;
}

// The mask 0177 takes 0777 down to 0600, so only the owner can connect. The mask belongs to the
// whole process and is put back at once, before other files are made.
bool bindPrivately(int fd, const sockaddr_un& addr) {
    // The socket is made with its mode: nothing is ever changed by name after the fact.
    const mode_t savedMask = ::umask(0177);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(savedMask);
    return bound;
}

} // namespace

KeySocket::KeySocket(HostBackend& backend, KeyboardController& keyboard,
                     const std::string& directory)
    : backend_(backend), keyboard_(keyboard), path_(directory + "/" + socketName) {
    sockaddr_un addr;
    const int fd = seqpacketSocket();
    if (directory.empty() || fd < 0 || !fillAddress(addr, path_)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    bool bound = bindPrivately(fd, addr);
    if (!bound && errno == EADDRINUSE && !someoneListens(addr)) {
        struct stat left {};
        // lstat looks at the name itself, so a link or an ordinary file standing there is left
        // alone; only a socket is removed.
        if (::lstat(path_.c_str(), &left) == 0 && S_ISSOCK(left.st_mode)) {
            ::unlink(path_.c_str());
            bound = bindPrivately(fd, addr);
        }
    }
    if (!bound || ::listen(fd, listenBacklog) != 0) {
        logEvent(
            ("Tuning keys from quintkeys cannot be had: " + path_ + ": " + std::strerror(errno))
                .c_str());
        ::close(fd);
        return;
    }
    // Set only once listening has succeeded: the destructor unlinks the path on the strength of
    // it, and must not remove another program's socket.
    listener_ = fd;
    backend_.watch(listener_, POLLIN, [this](short) { accept(); });
}

KeySocket::~KeySocket() {
    while (!clients_.empty()) {
        drop(*clients_.begin());
    }
    if (listener_ >= 0) {
        backend_.unwatch(listener_);
        ::close(listener_);
        ::unlink(path_.c_str());
    }
}

void KeySocket::accept() {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        return;
    }
    // A refused connection is still accepted and then closed, since one left in the backlog would
    // keep the listener readable.
    if (!peerIsUs(fd) || clients_.size() >= maxClients) {
        ::close(fd);
        return;
    }
    clients_.insert(fd);
    backend_.watch(fd, POLLIN, [this, fd](short) { readClient(fd); });
}

void KeySocket::readClient(int fd) {
    for (int i = 0; i < packetsPerWake; ++i) {
        // The spare byte exposes packets that are too long: one of five bytes reads as 3, not 2,
        // and is ignored instead of being applied cut short.
        uint8_t packet[packetSize + 1];
        const ssize_t n = ::recv(fd, packet, sizeof packet, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        if (n <= 0) {
            drop(fd); // the client is gone
            return;
        }
        if (n == packetSize) {
            apply(keyboard_, packet);
        }
    }
}

void KeySocket::drop(int fd) {
    // Unwatched before it is closed, because the next accept may be given the same descriptor
    // number.
    backend_.unwatch(fd);
    ::close(fd);
    clients_.erase(fd);
}

bool KeySocket::apply(KeyboardController& keyboard, const uint8_t packet[packetSize]) {
    switch (packet[0]) {
    case scanCodeKind:
        keyboard.receive(packet[1]);
        return true;
    case capsLockKind:
        keyboard.setCapsLock(packet[1] != 0);
        return true;
    default:
        return false;
    }
}

int KeySocket::connect(const std::string& directory) {
    sockaddr_un addr;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (!fillAddress(addr, directory + "/" + socketName) ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        !peerIsUs(fd)) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

} // namespace pc::host
