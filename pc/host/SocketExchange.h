// Vectors between programs on the host: a Unix socket per owned vector in the user's runtime
// directory. The name "intNN" (NN the vector in hex) is a link to the owning program's socket
// "intNN.<pid>.<seq>", replaced in one step when another program takes the vector over, so a
// hook can still reach the owner it replaced through that owner's own socket name. A hook that
// ends while another hooked in front of it leaves a link under its socket name to the one it had
// replaced: residents may stop in any order and every chain still reaches those that run.
// A call is one connection. An entry record is read without one: each socket's owner leaves a
// copy of its record beside it ("<socket>.entry", made once and replaced whole), which is read
// once the owner is found listening; an owner that left none is asked. Whether an owner is there
// is found by its call failing, or, asked alone, without connecting to it. Each socket that
// replaced an owner names it in a link "<socket>.before", so that a program killed without a word
// is passed over later just as one that ended cleanly. When the owner behind live hooks is gone,
// the vector is free: the next program to take it takes the gone one's place behind them, its
// socket name becoming a link to the new socket, so the hooks pass their calls on to the new owner.
#pragma once

#include "pc/Vector.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pc {
class Machine;
}

namespace pc::host {

class HostBackend;

class SocketExchange {
public:
    // `problem` says why `directory` cannot be used (empty: it can); it is told once, when the
    // directory is first needed.
    SocketExchange(std::string directory, std::string problem, HostBackend& backend);
    ~SocketExchange();
    SocketExchange(const SocketExchange&) = delete;
    SocketExchange& operator=(const SocketExchange&) = delete;

    void publish(Machine& machine, uint8_t n, const Vector& vector);
    Vector lookup(Machine& machine, uint8_t n);
    // Gives up every vector this program owns (its exit).
    void releaseAll();

    // A connection taken from a listener, whose request has not come yet.
    struct Client {
        uint8_t vector;
        int64_t acceptedNs; // CLOCK_MONOTONIC
    };
    // Readable while a listener has a connection or a client has sent its request: the one
    // descriptor the event loop waits on for calls.
    int callsReady() const { return calls_; }
    // Without waiting: serves one request that has come, takes a connection waiting on each
    // listener, and drops clients silent for too long. True when a call was served.
    bool takeCalls(Machine& machine, int64_t nowNs);
    // When the first client still silent is to be dropped; 0 when none waits.
    int64_t nextDropNs() const;
    // Every connection taken from this program's listeners so far: what its callers cost it.
    uint64_t connectionsTaken() const { return connectionsTaken_; }

    // The client side of a remote vector: the socket at `path`.
    bool call(const std::string& path, uint8_t n, Registers& regs, std::span<const uint8_t> data,
              std::span<uint8_t> answer);
    bool read(const std::string& path, uint8_t n, uint16_t offset, std::span<uint8_t> out);
    // The entry record of the owner that socket `name` leads to, from its copy when it left one.
    bool readEntry(const std::string& name, uint8_t n, uint16_t offset, std::span<uint8_t> out);

    // Down from socket `name` through the owners each hook replaced: the first name nobody
    // listens on any more, or empty when the chain ends at an owner that is there.
    std::string goneBehind(std::string name) const;

    const std::string& directory() const { return directory_; }
    bool usable() const { return !directory_.empty() && problem_.empty(); }
    // False once a vector of this program could not be offered to the others.
    bool allPublished() const { return allPublished_; }

private:
    std::string linkPath(uint8_t n) const;
    std::string ownSocketName(uint8_t n) const;
    // False, once told why, when the directory cannot be used.
    bool checkUsable(Machine& machine);
    // `behindHooks`: the socket takes a gone owner's place and replaced nobody itself.
    int listen(Machine& machine, uint8_t n, bool behindHooks);
    bool replaceWithLink(const std::string& path, const std::string& target);
    std::string pastForwarders(std::string name) const;
    bool pointLink(uint8_t n, const std::string& target);
    // The gone owner's socket name behind the live hooks at n, or empty when there is none.
    std::string vacancyBehindHooks(uint8_t n) const;
    void takePlace(Machine& machine, uint8_t n, const std::string& gone);
    // The copy of a socket's entry record beside it; a failure leaves callers asking the owner.
    void writeEntryCopy(const std::string& name, std::span<const uint8_t> record) const;
    // Gives the vector up. `handOn`: callers go on to the program it was taken from, through
    // the link when this program still holds it, else through this program's socket name, which
    // whoever hooked in front of it calls.
    void closeOwn(uint8_t n, bool handOn);
    void removeDeadForwarders();
    // A socket whose program is gone without giving its vector up (killed): the link, and
    // whoever hooked in front of it, go on to the owner it had replaced, as at a clean exit.
    bool ownerGone(const std::string& name) const;
    void reap(const std::string& name);
    // Every socket of the directory whose program is gone (at the first vector offered).
    void reapAll();
    bool reaped_ = false;
    int connectTo(const std::string& path);
    // Sends a request and waits for the response, serving this program's own vectors meanwhile;
    // an owner that does not answer in time is given up, and the log says so.
    bool exchange(int fd, uint8_t n, const void* request, std::size_t size, void* response,
                  std::size_t& responseSize, bool withContext);

    std::string directory_;
    std::string problem_;
    bool problemTold_ = false;
    bool allPublished_ = true;
    HostBackend& backend_;
    void drop(int client);
    // Takes a connection waiting on `listener`. Its request is served at once when it has come
    // and `machine` may serve one now (true then); else it is waited for, never here.
    bool accept(int listener, int64_t nowNs, Machine* machine);
    // Serves the request that has come on a client's connection, or refuses it.
    void serve(Machine& machine, int client);
    // The same for a connection to vector `n` not waited on; false, leaving it open, when its
    // request has not come yet.
    bool serveIfCome(Machine& machine, int fd, uint8_t n);
    // Drops the clients that have said nothing for too long, but those that just spoke.
    void dropSilent(int64_t nowNs, const std::vector<int>& spoken);
    void track(int fd) const;
    void untrack(int fd) const;
    int calls_;

    std::map<int, uint8_t> listeners_;
    std::map<int, Client> clients_;
    struct Own {
        int listener;
        std::string name;     // of its socket
        std::string previous; // the socket name the vector's link named before it was taken
    };
    std::map<uint8_t, Own> own_;
    unsigned sequence_ = 0;
    uint64_t connectionsTaken_ = 0;
};

} // namespace pc::host
