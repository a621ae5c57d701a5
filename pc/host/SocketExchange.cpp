/*
 * Shares interrupt vectors between the programs of one user through a directory of Unix sockets,
 * where a public link for a vector names its current owner's socket. publish listens and then
 * moves the link; lookup follows it and returns a handler that connects anew for a call. On the
 * owner's side takeCalls polls one epoll set of listeners and waiting clients and deals with at
 * most one request a round. Links beside the sockets record which owner each one replaced, so that
 * a vector can be handed back, or a dead owner's place filled, while hooks in front stay in use.
 */
#include "pc/host/SocketExchange.h"

#include "pc/EventLog.h"
#include "pc/Machine.h"
#include "pc/host/CallerDescriptors.h"
#include "pc/host/HostBackend.h"
#include "pc/host/InterruptMessage.h"
#include "pc/host/UnixSocket.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pc::host {

namespace {

// A client that connects and says nothing is dropped after this long; a program's own calls send
// their request as soon as they are connected.
constexpr int64_t silentClientNs = 1'000'000'000;
// Beyond this many connections waiting for their request, the oldest goes: a flood of silent
// clients costs the owner neither its descriptors nor its other callers.
constexpr std::size_t maxClients = 256;
constexpr int listenBacklog = 64;
// An owner that has not answered a call within this long is taken to be hung. The slowest call
// the tuner serves is a selection, which waits for each of up to three radios to answer (about
// 2 s each); the rest is room for a loaded host.
constexpr int64_t answerLimitNs = 10'000'000'000;
// Links followed at most from a vector's name to its owner.
constexpr int maxForwarders = 16;

std::string vectorName(uint8_t n) {
    char name[12];
    std::snprintf(name, sizeof(name), "INT %02Xh", n);
    return name;
}

// Whether a socket of this user listens at `path`, asked without connecting to it: a datagram
// socket cannot connect to a listener, and the refusal tells a live one (EPROTOTYPE) from a
// socket its owner left behind (ECONNREFUSED) before anything reaches the owner.
bool listensAsUs(const std::string& path) {
    struct stat st {};
    sockaddr_un addr;
    // stat follows links, so a forwarding link counts as the socket it leads to.
    if (::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid() ||
        !fillAddress(addr, path)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    } while (rc != 0 && errno == EINTR);
    const bool listening = rc != 0 && errno == EPROTOTYPE;
    ::close(fd);
    return listening;
}

// A handler in another program, held only as a socket name in the exchange's directory. No
// connection is kept: the name is resolved again for a call or a read, so a link that later takes
// the socket's place is followed. It holds a plain reference to the exchange, which must therefore
// outlive it.
class SocketRemote : public RemoteHandler {
public:
    SocketRemote(SocketExchange& exchange, std::string name, uint8_t n)
        : exchange_(exchange), name_(std::move(name)), n_(n) {}
    bool call(Registers& regs, std::span<const uint8_t> data,
              std::span<uint8_t> answer) const override {
        return exchange_.call(path(), n_, regs, data, answer);
    }
    bool read(uint16_t offset, std::span<uint8_t> out) const override {
        return exchange_.readEntry(name_, n_, offset, out);
    }
    std::string name() const override { return name_; }
    // The whole chain behind the name is asked about, not just its first socket: a dead owner
    // further back, behind live hooks, also makes this false.
    bool isOwned() const override { return exchange_.goneBehind(name_).empty(); }

private:
    std::string path() const { return exchange_.directory() + "/" + name_; }

    SocketExchange& exchange_;
    std::string name_;
    uint8_t n_;
};

// The program in a socket name "intNN.<pid>.<seq>", or 0 when the name is none.
long socketOwner(const std::string& name) {
    unsigned vector = 0;
    long pid = 0;
    unsigned seq = 0;
    int length = 0;
    // %n gives the place where parsing stopped, and comparing it with the full length turns away
    // names with a suffix: "int21.4711.2" gives 4711, while "int21.4711.2.before" matches all
    // three fields but gives 0.
    if (std::sscanf(name.c_str(), "int%2X.%ld.%u%n", &vector, &pid, &seq, &length) != 3 ||
        length != static_cast<int>(name.size())) {
        return 0;
    }
    return pid;
}

// A link under this name holds the socket name of the owner that `name` replaced. listen writes
// it; goneBehind and reap follow it to the next owner back.
std::string beforeName(const std::string& name) {
    return name + ".before";
}

// A file under this name holds the vector's record, so that another program can read it without a
// connection to the owner.
std::string entryName(const std::string& name) {
    return name + ".entry";
}

// Only a regular file of this user, never through a link, and never waiting for a writer.
bool readEntryCopy(const std::string& path, uint16_t offset, std::span<uint8_t> out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    // The checks are made on the open descriptor and not on the path, so they hold for the very
    // file that is then read.
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    const bool read = ours && ::pread(fd, out.data(), out.size(), offset) >= 0;
    ::close(fd);
    return read;
}

// An empty result stands for a missing name, a name that is no link and a failed read alike, so
// callers need to test for nothing else.
std::string readLink(const std::string& path) {
    std::array<char, 256> buf{};
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

// One datagram with up to two descriptors; the descriptors are closed unless kept.
struct Received {
    ssize_t size = -1;
    bool truncated = false;
    std::array<int, 2> fds{-1, -1};
    // Counted up as a descriptor is stored, so the destructor closes just the ones that arrived
    // and leaves the -1 places alone.
    int fdCount = 0;
    bool tooManyFds = false;

    ~Received() {
        for (int i = 0; i < fdCount; ++i) {
            ::close(fds[static_cast<std::size_t>(i)]);
        }
    }
};

// Reads one message into `r`. On failure the size is negative and errno is still that of recvmsg,
// which serveIfCome needs to tell "nothing there yet" from a broken request.
void receive(int fd, void* buffer, std::size_t capacity, Received& r) {
    iovec iov{buffer, capacity};
    // There is room for four descriptors although two are kept: a third or fourth is received,
    // closed and noted in tooManyFds. What does not fit even here makes the kernel set MSG_CTRUNC,
    // which marks the message as truncated.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    do {
        r.size = ::recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
    } while (r.size < 0 && errno == EINTR);
    if (r.size < 0) {
        return;
    }
    r.truncated = msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC);
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) {
            continue;
        }
        // The length covers the control header too. Two descriptors of 4 bytes leave 8 bytes after
        // the header is taken off, so the count is 2.
        const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int received = -1;
            std::memcpy(&received, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
            if (r.fdCount < 2) {
                r.fds[static_cast<std::size_t>(r.fdCount++)] = received;
            } else {
                r.tooManyFds = true;
                ::close(received);
            }
        }
    }
}

// The descriptors travel as SCM_RIGHTS: the receiver gets duplicates of its own and the caller's
// stay open here. MSG_NOSIGNAL makes a closed peer an ordinary error instead of a SIGPIPE that
// could end the program.
bool sendWithContext(int fd, const void* data, std::size_t size, bool withContext) {
    iovec iov{const_cast<void*>(data), size};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 2)];
    if (withContext) {
        const CallerDescriptors ctx = callerContextHooks().current();
        const int fds[2] = {ctx.directory, ctx.console};
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(fds));
        std::memcpy(CMSG_DATA(c), fds, sizeof(fds));
    }
    ssize_t sent;
    do {
        sent = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(size);
}

// The lines the owner logged while it served a call: this program's own events now, so that
// whoever made the call hears why it failed.
void logCallEvents(std::string_view text) {
    while (!text.empty()) {
        // A last line without a newline ends at the end of the text. "a\n\nb" logs "a" and "b";
        // the empty line between them is passed over.
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (end > 0) {
            pc::logEvent(std::string(text.substr(0, end)).c_str());
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

bool sendPlain(int fd, const void* data, std::size_t size) {
    return sendWithContext(fd, data, size, false);
}

} // namespace

SocketExchange::SocketExchange(std::string directory, std::string problem, HostBackend& backend)
    : directory_(std::move(directory)), problem_(std::move(problem)), backend_(backend),
      calls_(::epoll_create1(EPOLL_CLOEXEC)) {}

// The directory's problem is logged at the first need and not at construction, and only once for
// an exchange; later callers just get the answer.
bool SocketExchange::checkUsable(Machine& machine) {
    if (!problem_.empty() && !problemTold_) {
        problemTold_ = true;
        pc::logEvent(machine, problem_.c_str());
    }
    return usable();
}

// The vectors are handed back to their previous owners first. Clients still waiting for their turn
// are then closed without an answer.
SocketExchange::~SocketExchange() {
    releaseAll();
    for (const auto& [fd, client] : clients_) {
        ::close(fd);
    }
    if (calls_ >= 0) {
        ::close(calls_);
    }
}

// The set is level-triggered: a listener or client that one round leaves alone is reported again
// in the next, which is what lets takeCalls stop after a single request.
void SocketExchange::track(int fd) const {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(calls_, EPOLL_CTL_ADD, fd, &event);
}

void SocketExchange::untrack(int fd) const {
    ::epoll_ctl(calls_, EPOLL_CTL_DEL, fd, nullptr);
}

// The public name of a vector: 0x21 gives "int21" in the directory, a link to the socket of
// whoever owns it now.
std::string SocketExchange::linkPath(uint8_t n) const {
    char name[8];
    std::snprintf(name, sizeof(name), "int%02X", n);
    return directory_ + "/" + name;
}

// For vector 0x21, process 4711 and sequence 3 this is "int21.4711.3". listen raises the sequence
// before it asks for a name, so a socket opened again by the same process does not reuse the name
// of the one before.
std::string SocketExchange::ownSocketName(uint8_t n) const {
    char name[48];
    std::snprintf(name, sizeof(name), "int%02X.%ld.%u", n, static_cast<long>(::getpid()),
                  sequence_);
    return name;
}

// Gives the listener that already exists for the vector, or makes one and enters it in own_,
// listeners_ and the epoll set; on -1 none of them has changed. The public link is left alone
// here: publish moves it only after the record's copy has been written.
int SocketExchange::listen(Machine& machine, uint8_t n, bool behindHooks) {
    if (auto o = own_.find(n); o != own_.end()) {
        return o->second.listener;
    }
    if (!checkUsable(machine)) {
        return -1;
    }
    ++sequence_;
    const std::string name = ownSocketName(n);
    const std::string path = directory_ + "/" + name;
    sockaddr_un addr;
    if (!fillAddress(addr, path)) {
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    ::unlink(path.c_str());
    // The socket is made with its mode: nothing is ever changed by name after the fact.
    const mode_t savedMask = ::umask(0177);
    // Masking 0177 out of 0777 leaves mode 0600. The mask belongs to the whole process, so it is
    // put back right after the bind.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::umask(savedMask);
    if (!bound || ::listen(fd, listenBacklog) != 0) {
        const std::string why = "cannot offer " + vectorName(n) + " in runtime directory " +
                                directory_ + ": " + std::strerror(errno);
        pc::logEvent(machine, why.c_str());
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    // Read before publish moves the link, while it still names the owner being replaced. Behind
    // hooks it names the hook in front, which this program does not replace, so nothing is noted.
    std::string previous = behindHooks ? std::string() : readLink(linkPath(n));
    // The socket names made here hold no slash. A target with one leads out of the directory and
    // counts as no previous owner; goneBehind, reap and lookup apply the same test.
    if (previous.find('/') != std::string::npos) {
        previous.clear();
    }
    if (!previous.empty() &&
        ::symlink(previous.c_str(), (directory_ + "/" + beforeName(name)).c_str()) != 0) {
        // Calls still reach the owner it replaced; only a new one in its place could not.
        const std::string why = "cannot note what " + vectorName(n) + " replaces in runtime " +
                                "directory " + directory_ + ": " + std::strerror(errno);
        pc::logEvent(machine, why.c_str());
    }
    own_[n] = {fd, name, previous};
    listeners_[fd] = n;
    track(fd);
    return fd;
}

// A new link under a private name, then renamed over `path`: no program ever sees the name
// missing while it changes.
bool SocketExchange::replaceWithLink(const std::string& path, const std::string& target) {
    // The process number keeps two programs that change the same name from using one temporary.
    // One left over from earlier is removed first, because symlink fails on a name that exists.
    const std::string temporary = path + ".new." + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0 ||
        ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Past the links that hooks left when they ended, to the socket behind them: a link to a
// socket outlives every forwarder on the way.
std::string SocketExchange::pastForwarders(std::string name) const {
    // The walk ends at the first name that is not a link to another name in this directory. That
    // name need not exist, so callers still have to check it. The bound ends a loop of links.
    for (int i = 0; i < maxForwarders; ++i) {
        struct stat st {};
        const std::string path = directory_ + "/" + name;
        const std::string next = readLink(path);
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || next.empty() ||
            next.find('/') != std::string::npos) {
            break;
        }
        name = next;
    }
    return name;
}

// Goes back from one owner to the one it replaced and returns the first name on which nobody
// listens. If int21.50.1 is alive and replaced int21.40.1, which is dead, the result is
// "int21.40.1". It is empty when the chain ends at a live owner or the limit is reached.
std::string SocketExchange::goneBehind(std::string name) const {
    for (int i = 0; i < maxForwarders; ++i) {
        name = pastForwarders(name);
        const std::string path = directory_ + "/" + name;
        if (!listensAsUs(path)) {
            return name;
        }
        const std::string replaced = readLink(directory_ + "/" + beforeName(name));
        if (replaced.empty() || replaced.find('/') != std::string::npos) {
            return {};
        }
        name = replaced;
    }
    return {};
}

// A vacancy is a dead owner with at least one live hook in front of it. When the front itself is
// dead there is no hook to keep, so the result is empty and publish takes over the public link
// instead.
std::string SocketExchange::vacancyBehindHooks(uint8_t n) const {
    const std::string front = pastForwarders(readLink(linkPath(n)));
    if (front.empty() || front.find('/') != std::string::npos) {
        return {};
    }
    const std::string gone = goneBehind(front);
    return gone == front ? std::string() : gone;
}

bool SocketExchange::pointLink(uint8_t n, const std::string& target) {
    return replaceWithLink(linkPath(n), pastForwarders(target));
}

// Gives up this program's socket for a vector. If the public link names it, the link goes to the
// previous owner or is removed, and the socket's name goes too. If another program has hooked in
// front, that hook still calls this socket by name, so with handOn the name becomes a forwarding
// link to the previous owner.
void SocketExchange::closeOwn(uint8_t n, bool handOn) {
    auto o = own_.find(n);
    if (o == own_.end()) {
        return;
    }
    const Own own = o->second;
    const std::string socketPath = directory_ + "/" + own.name;
    const bool holdsLink = readLink(linkPath(n)) == own.name;
    const bool forward = handOn && !own.previous.empty();
    if (holdsLink) {
        // pointLink does the handing on inside the condition; the link is removed only when there
        // is nobody to hand it to or the change failed.
        if (!forward || !pointLink(n, own.previous)) {
            ::unlink(linkPath(n).c_str());
        }
    }
    // The order of the tests matters: the forwarding link is made only when a hook is in front and
    // there is an owner to forward to. Once it is made, the name must not be unlinked.
    if (holdsLink || !forward || !replaceWithLink(socketPath, pastForwarders(own.previous))) {
        ::unlink(socketPath.c_str());
    }
    ::unlink((directory_ + "/" + beforeName(own.name)).c_str());
    ::unlink((directory_ + "/" + entryName(own.name)).c_str());
    untrack(own.listener);
    ::close(own.listener);
    listeners_.erase(own.listener);
    own_.erase(o);
}

// Nobody listens on it any more, and the program that made it (it stays resident under another
// process number) is gone: no socket just being made is taken for a dead one.
bool SocketExchange::ownerGone(const std::string& name) const {
    const long pid = socketOwner(name);
    const std::string path = directory_ + "/" + name;
    struct stat st {};
    // Signal 0 sends nothing and only asks whether the process exists. An outcome other than
    // ESRCH, such as a lack of permission, counts as still there, so in doubt the socket stays.
    // kill comes last because errno has to be its own.
    return pid > 0 && pid != ::getpid() && ::lstat(path.c_str(), &st) == 0 &&
           S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid() && !listensAsUs(path) &&
           ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Does for a dead program what closeOwn does for this one, with the previous owner taken from the
// link on disk, as own_ knows nothing of it. Callers must have asked ownerGone first, since the
// name is removed or replaced without another check.
void SocketExchange::reap(const std::string& name) {
    unsigned vector = 0;
    std::sscanf(name.c_str(), "int%2X", &vector);
    const std::string path = directory_ + "/" + name;
    const std::string before = directory_ + "/" + beforeName(name);
    const std::string previous = readLink(before);
    const std::string link = linkPath(static_cast<uint8_t>(vector));
    const bool handsOn = !previous.empty() && previous.find('/') == std::string::npos;
    // The public link is touched only while it still names the dead socket; if a later owner has
    // taken it, it stays with that one.
    if (readLink(link) == name &&
        (!handsOn || !pointLink(static_cast<uint8_t>(vector), previous))) {
        ::unlink(link.c_str());
    }
    // Unlike in closeOwn, the name becomes a forwarding link even when the public link had named
    // it, so handlers that other programs still hold under this name reach the previous owner.
    if (!handsOn || !replaceWithLink(path, pastForwarders(previous))) {
        ::unlink(path.c_str());
    }
    ::unlink(before.c_str());
    ::unlink((directory_ + "/" + entryName(name)).c_str());
}

void SocketExchange::reapAll() {
    // Set before anything can fail, so publish does not try again when the directory cannot be
    // opened.
    reaped_ = true;
    DIR* dir = ::opendir(directory_.c_str());
    if (!dir) {
        return;
    }
    // The names are gathered first and reaped after closedir, because reaping adds and removes
    // entries in the directory being read.
    std::vector<std::string> gone;
    while (const dirent* entry = ::readdir(dir)) {
        if (ownerGone(entry->d_name)) {
            gone.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : gone) {
        reap(name);
    }
    removeDeadForwarders();
}

// A forwarding link whose target is gone leads nowhere any more.
void SocketExchange::removeDeadForwarders() {
    DIR* dir = directory_.empty() ? nullptr : ::opendir(directory_.c_str());
    if (!dir) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Only names of the plain socket form go on. The public links and the .before and .entry
        // names give 0 and are left alone.
        if (socketOwner(name) == 0) {
            continue;
        }
        const std::string path = directory_ + "/" + name;
        struct stat st {};
        // lstat shows that the name is a link, and stat then follows it: ENOENT means that
        // something on the way is missing. Other errors leave the link in place.
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
            ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
            ::unlink(path.c_str());
        }
    }
    ::closedir(dir);
}

void SocketExchange::releaseAll() {
    const bool owned = !own_.empty();
    // closeOwn erases the entry it is given, so starting from the beginning each time ends the
    // loop and uses no iterator to an erased entry.
    while (!own_.empty()) {
        closeOwn(own_.begin()->first, true);
    }
    if (owned) {
        removeDeadForwarders();
    }
}

// Brings the directory in line with a vector's new value. For a local handler the socket listens
// and the record is written before a name leads here, so a program that follows it finds both. For
// a remote one the link is pointed at that owner and this program's socket closed; for an empty
// vector the link goes as well.
void SocketExchange::publish(Machine& machine, uint8_t n, const Vector& vector) {
    if (vector.isLocal()) {
        // Dead owners are cleared away once, before the link is read, so that the new socket does
        // not note one of them as its predecessor.
        if (!reaped_ && usable()) {
            reapAll();
        }
        // A vector this program already offers keeps its place in the chain; a vacancy is looked
        // for only when it is not offered yet.
        const std::string vacancy = own_.count(n) ? std::string() : vacancyBehindHooks(n);
        if (listen(machine, n, !vacancy.empty()) < 0) {
            allPublished_ = false;
            return;
        }
        writeEntryCopy(own_[n].name, vector.target());
        if (!vacancy.empty()) {
            takePlace(machine, n, vacancy);
        } else if (!pointLink(n, own_[n].name)) {
            const std::string why =
                "cannot point " + linkPath(n) + " at this program: " + std::strerror(errno);
            pc::logEvent(machine, why.c_str());
            allPublished_ = false;
        }
        return;
    }
    auto remote = std::dynamic_pointer_cast<const SocketRemote>(vector.remote());
    // A remote handler that bears this program's own socket name changes nothing: the tests below
    // leave both link and socket as they are.
    const std::string ownName = own_.count(n) ? own_[n].name : "";
    if (remote && remote->name() != ownName) {
        pointLink(n, remote->name());
    } else if (!remote) {
        ::unlink(linkPath(n).c_str());
    }
    // The link has been settled above, so the socket is closed without handing the vector back to
    // the owner before it.
    if (!remote || remote->name() != ownName) {
        closeOwn(n, false);
    }
}

// The hooks in front keep the link and call the gone owner by its socket name: that name now
// leads here.
void SocketExchange::takePlace(Machine& machine, uint8_t n, const std::string& gone) {
    if (!replaceWithLink(directory_ + "/" + gone, own_[n].name)) {
        const std::string why = "cannot take the place of " + gone + " behind the hooks of " +
                                vectorName(n) + ": " + std::strerror(errno);
        pc::logEvent(machine, why.c_str());
        allPublished_ = false;
    }
}

// Under a private name, then renamed over the copy: a reader sees the old record or the new one.
void SocketExchange::writeEntryCopy(const std::string& name,
                                    std::span<const uint8_t> record) const {
    const std::string path = directory_ + "/" + entryName(name);
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A failure here is not reported, since readEntry asks the owner itself when it cannot read a
    // copy.
    if (fd < 0) {
        return;
    }
    const bool written =
        ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
    }
}

// Prefers the copy on disk, which costs the owner no connection, and falls back on a read request.
// Whether the owner still listens is asked first, because the copy can outlast a program that was
// killed.
bool SocketExchange::readEntry(const std::string& name, uint8_t n, uint16_t offset,
                               std::span<uint8_t> out) {
    const std::string owner = pastForwarders(name);
    if (owner.find('/') == std::string::npos) {
        if (!listensAsUs(directory_ + "/" + owner)) {
            return false; // gone
        }
        if (readEntryCopy(directory_ + "/" + entryName(owner), offset, out)) {
            return true;
        }
    }
    return read(directory_ + "/" + name, n, offset, out);
}

int SocketExchange::connectTo(const std::string& path) {
    sockaddr_un addr;
    if (!fillAddress(addr, path)) {
        return -1;
    }
    // Blocking, unlike the listeners' side; the wait for an answer is limited in exchange instead.
    // The descriptor returned belongs to the caller, who must close it.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    } while (rc != 0 && errno == EINTR);
    // The owner must be this user: a socket another user left here is nobody's vector.
    if (rc != 0 || !peerIsUs(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Turns the public link into a vector: an empty one when there is no usable link, the machine's
// own when the link names this program's socket, and otherwise a handler that knows the owner only
// by name.
Vector SocketExchange::lookup(Machine& machine, uint8_t n) {
    if (!checkUsable(machine)) {
        return {};
    }
    std::string target = readLink(linkPath(n));
    // Past the owners killed since they took the vector, to the first one still there.
    for (int i = 0; i < maxForwarders && ownerGone(target); ++i) {
        // reap moves the link to the previous owner or removes it, so reading it again gives the
        // next candidate. An empty name is no socket name to ownerGone and ends the loop.
        reap(target);
        target = readLink(linkPath(n));
    }
    if (target.empty() || target.find('/') != std::string::npos) {
        return {};
    }
    if (auto o = own_.find(n); o != own_.end() && o->second.name == target) {
        return machine.ownVector(n);
    }
    // Nothing is asked of the owner here: a call is the one connection it costs.
    return Vector(std::make_shared<SocketRemote>(*this, target, n));
}

// responseSize is the buffer's capacity on entry and the size received on success. The connection
// stays open either way; call and read close it themselves.
bool SocketExchange::exchange(int fd, uint8_t n, const void* request, std::size_t size,
                              void* response, std::size_t& responseSize, bool withContext) {
    if (!sendWithContext(fd, request, size, withContext)) {
        return false;
    }
    if (!backend_.waitReadable(fd, answerLimitNs)) {
        const std::string why = vectorName(n) + " did not answer within " +
                                std::to_string(answerLimitNs / 1'000'000'000) + " s";
        pc::logEvent(why.c_str());
        return false;
    }
    Received r;
    receive(fd, response, responseSize, r);
    // An owner that closes the connection without answering shows up as size 0 and fails here,
    // like a message too short for its header.
    if (r.size < static_cast<ssize_t>(sizeof(wire::ResponseHeader)) || r.truncated) {
        return false;
    }
    responseSize = static_cast<std::size_t>(r.size);
    return true;
}

// The registers and the answer are written only after the reply has passed its checks, so on false
// the caller finds both as they were.
bool SocketExchange::call(const std::string& path, uint8_t n, Registers& regs,
                          std::span<const uint8_t> data, std::span<uint8_t> answer) {
    const int fd = connectTo(path);
    if (fd < 0) {
        return false;
    }
    std::array<uint8_t, wire::maxRequest> request{};
    wire::RequestHeader header{wire::requestMagic,
                               wire::callKind,
                               n,
                               static_cast<uint16_t>(data.size()),
                               0,
                               static_cast<uint16_t>(std::min(answer.size(), answerWindowSize)),
                               wire::toWire(regs)};
    std::memcpy(request.data(), &header, sizeof(header));
    std::memcpy(request.data() + sizeof(header), data.data(), data.size());
    std::array<uint8_t, wire::maxResponse + 1> response{};
    std::size_t responseSize = response.size();
    const bool ok = exchange(fd, n, request.data(), sizeof(header) + data.size(), response.data(),
                             responseSize, true);
    ::close(fd);
    wire::ResponseHeader reply{};
    // The buffer starts out as zeros, so this copy is defined even when no reply came.
    std::memcpy(&reply, response.data(), sizeof(reply));
    // The lengths must add up exactly: an answer of 4 bytes and 10 bytes of log lines need a
    // message of the header plus 14. An answer no longer than was asked for also keeps the copy
    // below inside the caller's span.
    if (!ok || reply.magic != wire::responseMagic || !reply.served ||
        reply.answerLength > header.count ||
        responseSize != sizeof(reply) + reply.answerLength + reply.dataLength) {
        return false;
    }
    regs = wire::fromWire(reply.regs);
    const uint8_t* answered = response.data() + sizeof(reply);
    std::copy_n(answered, reply.answerLength, answer.begin());
    // In the reply to a call the data part carries the owner's log lines; in the reply to a read
    // it carries the bytes of the record.
    logCallEvents(std::string_view(reinterpret_cast<const char*>(answered) + reply.answerLength,
                                   reply.dataLength));
    return true;
}

bool SocketExchange::read(const std::string& path, uint8_t n, uint16_t offset,
                          std::span<uint8_t> out) {
    const int fd = connectTo(path);
    if (fd < 0) {
        return false;
    }
    const uint16_t count = static_cast<uint16_t>(std::min(out.size(), dataWindowSize));
    wire::RequestHeader header{wire::requestMagic, wire::readKind, n, 0, offset, count, {}};
    std::array<uint8_t, wire::maxResponse + 1> response{};
    std::size_t responseSize = response.size();
    // A read goes without the caller's directory and console; only a call takes them along.
    const bool ok = exchange(fd, n, &header, sizeof(header), response.data(), responseSize, false);
    ::close(fd);
    wire::ResponseHeader reply{};
    std::memcpy(&reply, response.data(), sizeof(reply));
    if (!ok || reply.magic != wire::responseMagic ||
        responseSize != sizeof(reply) + reply.dataLength || reply.dataLength > count) {
        return false;
    }
    // The reply was refused above if it held more than `count` bytes, and `count` is at most the
    // size of `out`.
    std::memcpy(out.data(), response.data() + sizeof(reply), reply.dataLength);
    return true;
}

// True means that the new connection's request was dealt with on the spot. A null machine says
// that this round has already had its request, so the connection is only put with the waiting
// clients.
bool SocketExchange::accept(int listener, int64_t nowNs, Machine* machine) {
    const auto l = listeners_.find(listener);
    if (l == listeners_.end()) {
        return false;
    }
    // One a wake: the listener stays readable while more wait.
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ++connectionsTaken_;
    if (!peerIsUs(fd)) {
        ::close(fd);
        return false;
    }
    // A caller sends its request as it connects: mostly it is there already.
    if (machine != nullptr && serveIfCome(*machine, fd, l->second)) {
        return true;
    }
    if (clients_.size() >= maxClients) {
        const auto oldest =
            std::min_element(clients_.begin(), clients_.end(), [](const auto& a, const auto& b) {
                return a.second.acceptedNs < b.second.acceptedNs;
            });
        drop(oldest->first);
    }
    // The arrival time is kept because both the limit on silence and the choice of the oldest
    // client to drop are measured from it.
    clients_[fd] = {l->second, nowNs};
    track(fd);
    return false;
}

void SocketExchange::drop(int client) {
    untrack(client);
    ::close(client);
    clients_.erase(client);
}

// One round, without waiting. Clients already accepted come before new connections, and the first
// one ready is served. Clients whose time is up are dropped next, and only then do the listeners
// accept. The result tells whether the round's one request has been used.
bool SocketExchange::takeCalls(Machine& machine, int64_t nowNs) {
    std::array<epoll_event, 64> ready{};
    const int count = ::epoll_wait(calls_, ready.data(), static_cast<int>(ready.size()), 0);
    bool served = false;
    std::vector<int> spoken;
    for (int i = 0; i < count; ++i) {
        const int fd = ready[static_cast<std::size_t>(i)].data.fd;
        if (!clients_.contains(fd)) {
            continue;
        }
        // Noted even when it is not served this time: its request is there and only waits for its
        // turn, so it must not be dropped as silent.
        spoken.push_back(fd);
        if (!served) {
            serve(machine, fd);
            served = true; // one call at a time; the rest wait for the next wake
        }
    }
    if (nextDropNs() != 0 && nextDropNs() <= nowNs) {
        dropSilent(nowNs, spoken);
    }
    for (int i = 0; i < count; ++i) {
        const int fd = ready[static_cast<std::size_t>(i)].data.fd;
        // Looked up anew, so a listener closed since epoll_wait returned is passed over.
        if (listeners_.contains(fd)) {
            served = accept(fd, nowNs, served ? nullptr : &machine) || served;
        }
    }
    return served;
}

void SocketExchange::dropSilent(int64_t nowNs, const std::vector<int>& spoken) {
    // Gathered first, because drop erases from clients_ and would invalidate the iterator of a
    // loop over it.
    std::vector<int> silent;
    for (const auto& [fd, c] : clients_) {
        if (nowNs - c.acceptedNs >= silentClientNs &&
            std::find(spoken.begin(), spoken.end(), fd) == spoken.end()) {
            silent.push_back(fd);
        }
    }
    for (const int fd : silent) {
        drop(fd);
    }
}

// The time at which the oldest waiting client is due to be dropped, or 0 when none waits. Clients
// accepted at 5.0 s and 5.4 s give 6.0 s.
int64_t SocketExchange::nextDropNs() const {
    int64_t first = 0;
    for (const auto& [fd, c] : clients_) {
        if (first == 0 || c.acceptedNs < first) {
            first = c.acceptedNs;
        }
    }
    return first == 0 ? 0 : first + silentClientNs;
}

void SocketExchange::serve(Machine& machine, int client) {
    const auto c = clients_.find(client);
    if (c == clients_.end()) {
        return;
    }
    const uint8_t n = c->second.vector;
    // The client leaves the map and the epoll set before its request is read: serveIfCome closes
    // the descriptor, and the system may then give the same number to another connection.
    clients_.erase(c);
    untrack(client);
    if (!serveIfCome(machine, client, n)) {
        ::close(client); // it was readable: the caller is gone
    }
}

// False only when no request has arrived yet; the descriptor is then still open and the caller's
// to keep or close. In the other cases, a malformed request included, it has been closed.
bool SocketExchange::serveIfCome(Machine& machine, int fd, uint8_t n) {
    std::array<uint8_t, wire::maxRequest + 1> request{};
    Received r;
    receive(fd, request.data(), request.size(), r);
    if (r.size < 0 && errno == EAGAIN) {
        return false;
    }
    wire::RequestHeader header{};
    std::memcpy(&header, request.data(), sizeof(header));
    // The vector must be the one whose listener took the connection. A call must be exactly as
    // long as its header says and bring no descriptors or both; a read is a bare header. The
    // limits on the lengths also bound the spans taken from the two buffers below.
    const bool wellFormed =
        r.size >= static_cast<ssize_t>(sizeof(header)) && !r.truncated && !r.tooManyFds &&
        header.magic == wire::requestMagic && header.vector == n &&
        ((header.kind == wire::callKind && header.dataLength <= dataWindowSize &&
          header.count <= answerWindowSize &&
          r.size == static_cast<ssize_t>(sizeof(header) + header.dataLength) &&
          (r.fdCount == 0 || r.fdCount == 2)) ||
         (header.kind == wire::readKind && header.count <= dataWindowSize &&
          r.size == static_cast<ssize_t>(sizeof(header))));
    if (!wellFormed) {
        ::close(fd);
        return true;
    }
    std::array<uint8_t, wire::maxResponse> response{};
    // Starts as "not served" with the caller's own registers. If the handler is no longer local
    // this goes back unchanged, and call returns false at the other end.
    wire::ResponseHeader reply{wire::responseMagic, 0, 0, 0, 0, 0, header.regs};
    const Vector& handler = machine.ownVector(n);
    if (header.kind == wire::readKind) {
        reply.served = 1;
        reply.dataLength = header.count;
        handler.read(header.offset, std::span(response.data() + sizeof(reply), header.count));
    } else if (handler.isLocal()) {
        Registers regs = wire::fromWire(header.regs);
        const auto& hooks = callerContextHooks();
        // The handler runs in the caller's directory and console when they were sent along. The
        // received descriptors stay open until `r` goes out of scope, which is after leave.
        void* saved = r.fdCount == 2 ? hooks.enter({r.fds[0], r.fds[1]}) : nullptr;
        std::string events;
        backend_.swapCallEvents(events);
        backend_.serving(+1);
        const std::span answer(response.data() + sizeof(reply), header.count);
        handler.call(regs, std::span(request.data() + sizeof(header), header.dataLength), answer);
        backend_.serving(-1);
        backend_.swapCallEvents(events);
        if (r.fdCount == 2) {
            hooks.leave(saved);
        }
        reply.served = 1;
        reply.regs = wire::toWire(regs);
        // The full window asked for goes back, however much of it the handler wrote; the buffer
        // began as zeros, so the rest is zero.
        reply.answerLength = header.count;
        // What went wrong goes back with the result; the latest lines when they are many.
        reply.dataLength = static_cast<uint16_t>(std::min(events.size(), dataWindowSize));
        // Copies the end of the text: with 1300 bytes logged and room for 1000, it starts at byte
        // 300.
        std::memcpy(response.data() + sizeof(reply) + reply.answerLength,
                    events.data() + events.size() - reply.dataLength, reply.dataLength);
    }
    std::memcpy(response.data(), &reply, sizeof(reply));
    sendPlain(fd, response.data(), sizeof(reply) + reply.answerLength + reply.dataLength);
    ::close(fd);
    return true;
}

} // namespace pc::host
