// The keyboard of an operator without an input device: quintkeys, in the operator's terminal,
// connects to the socket "keys" in the runtime directory and sends key codes, which reach the
// keyboard controller as a keyboard's would. Each packet is two bytes: a kind and its value.
// Only the same user's programs are heard, a few at a time; nothing a client does (or does not
// do) can hold the resident up.
#pragma once

#include "pc/KeyboardController.h"

#include <cstdint>
#include <set>
#include <string>

namespace pc::host {

class HostBackend;

class KeySocket {
public:
    static constexpr const char* socketName = "keys";
    static constexpr std::size_t maxClients = 4;
    // Packets taken from one client per wake-up, so a flood cannot starve the ticks.
    static constexpr int packetsPerWake = 64;

    // Packet kinds.
    static constexpr uint8_t scanCodeKind = 'k'; // value: one scan code as the keyboard sends it
    static constexpr uint8_t capsLockKind = 'c'; // value: 1 Caps Lock on, 0 off
    static constexpr std::size_t packetSize = 2;

    KeySocket(HostBackend& backend, KeyboardController& keyboard, const std::string& directory);
    ~KeySocket();
    KeySocket(const KeySocket&) = delete;
    KeySocket& operator=(const KeySocket&) = delete;

    bool isListening() const { return listener_ >= 0; }
    const std::string& path() const { return path_; }

    // The client side: a connection to the resident's socket in `directory`, -1 when none.
    static int connect(const std::string& directory);
    // Applies one packet to the keyboard; false for one that is not understood.
    static bool apply(KeyboardController& keyboard, const uint8_t packet[packetSize]);

private:
    void accept();
    void readClient(int fd);
    void drop(int fd);

    HostBackend& backend_;
    KeyboardController& keyboard_;
    std::string path_;
    int listener_ = -1;
    std::set<int> clients_;
};

} // namespace pc::host
