// quintkeys: the tuning keys from a terminal, for an operator without a keyboard device for
// quinttsr (over ssh, or in a terminal window of a desktop).
//
//     quintkeys
//
// connects to the resident tuner of this user (started without QVKBD) and sends what is typed
// as the PC keyboard would send it. Tab switches Caps Lock on and off (shown on the status line);
// with it on, the arrow keys tune (Shift: 100 steps, Ctrl: 10, both: 1000) and L, U, C, F, A
// choose lsb, usb, cw, fm, am. q ends it.
#include "keys/TerminalKeys.h"
#include "pc/KeyPress.h"
#include "pc/KeyboardController.h"
#include "pc/ScanCodes.h"
#include "pc/host/KeySocket.h"
#include "pc/host/RuntimeDirectory.h"
#include "pc/host/StandardOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

using keys::TerminalKey;
using pc::host::KeySocket;

const char usage[] =
    "usage: quintkeys\n"
    "Sends the tuning keys typed here to the resident tuner (quinttsr started without QVKBD).\n"
    "  Tab           Caps Lock on or off; the keys below tune only while it is on\n"
    "  Left, Right   retune the receiver (the tuner follows)\n"
    "  Up, Down      fine offset of the receiver\n"
    "                one step; with Ctrl 10, with Shift 100, with Ctrl and Shift 1000\n"
    "  L U C F A     mode lsb, usb, cw, fm, am\n"
    "  q             quit\n";

bool sendPacket(int fd, uint8_t kind, uint8_t value) {
    const uint8_t packet[KeySocket::packetSize] = {kind, value};
    return ::send(fd, packet, sizeof packet, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof packet);
}

bool sendKey(int fd, const TerminalKey& key) {
    for (const uint8_t code : pc::keyPressCodes(key.scanCode, key.extended, key.modifiers)) {
        if (!sendPacket(fd, KeySocket::scanCodeKind, code)) {
            return false;
        }
    }
    return true;
}

void showStatus(bool capsLock, const std::string& last) {
    std::printf("\r\x1b[KCaps Lock %s%s%s", capsLock ? "ON " : "off",
                last.empty() ? "" : "   sent: ", last.c_str());
    std::fflush(stdout);
}

std::string describe(const TerminalKey& key) {
    std::string text;
    if (key.modifiers & pc::KeyboardController::ctrlFlag) {
        text += "Ctrl+";
    }
    if (key.modifiers & pc::KeyboardController::leftShiftFlag) {
        text += "Shift+";
    }
    switch (key.scanCode) {
    case pc::scan::up:
        return text + "Up";
    case pc::scan::down:
        return text + "Down";
    case pc::scan::left:
        return text + "Left";
    case pc::scan::right:
        return text + "Right";
    default:
        return text + "mode letter";
    }
}

// The terminal delivers each byte as typed, without echo and without signals, until restored.
class RawTerminal {
public:
    RawTerminal() {
        if (::tcgetattr(STDIN_FILENO, &saved_) != 0) {
            return;
        }
        termios raw = saved_;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
        raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
    }
    ~RawTerminal() {
        if (active_) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    bool active() const { return active_; }

private:
    termios saved_{};
    bool active_ = false;
};

} // namespace

int main(int argc, char** argv) {
    if (pc::host::answeredStandardOption(argc, argv, usage)) {
        return 0;
    }
    if (argc > 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (!::isatty(STDIN_FILENO)) {
        std::fputs("quintkeys: standard input is not a terminal\n", stderr);
        return 1;
    }
    const pc::host::RuntimeDirectory dir = pc::host::runtimeDirectory();
    if (!dir.problem.empty()) {
        std::fprintf(stderr, "quintkeys: %s\n", dir.problem.c_str());
        return 1;
    }
    const int fd = KeySocket::connect(dir.path);
    if (fd < 0) {
        std::fprintf(stderr,
                     "quintkeys: no resident tuner takes keys at %s/%s (%s); quinttsr listens "
                     "there when QVKBD is not set and a radio uses the keys\n",
                     dir.path.c_str(), KeySocket::socketName, std::strerror(errno));
        return 1;
    }
    RawTerminal terminal;
    if (!terminal.active()) {
        std::fputs("quintkeys: the terminal cannot be read key by key\n", stderr);
        return 1;
    }
    bool capsLock = false;
    bool connected = sendPacket(fd, KeySocket::capsLockKind, 0);
    std::printf("quintkeys: Tab toggles Caps Lock, q quits\r\n");
    showStatus(capsLock, "");
    keys::TerminalKeys typed;
    while (connected) {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        typed.add(std::string(buffer, static_cast<std::size_t>(n)));
        while (const auto key = typed.next()) {
            if (key->kind == TerminalKey::Quit) {
                std::printf("\r\n");
                return 0;
            }
            if (key->kind == TerminalKey::ToggleCapsLock) {
                capsLock = !capsLock;
                connected = sendPacket(fd, KeySocket::capsLockKind, capsLock ? 1 : 0);
                showStatus(capsLock, "");
            } else {
                connected = sendKey(fd, *key);
                showStatus(capsLock, describe(*key));
            }
        }
    }
    std::printf("\r\n");
    if (!connected) {
        std::fputs("quintkeys: the resident tuner went away\n", stderr);
        return 1;
    }
    return 0;
}
