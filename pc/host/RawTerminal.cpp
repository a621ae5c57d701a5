/*
 * Switches standard input to immediate, unechoed reading on the first request for a byte, and back
 * at exit or on a terminating signal. The saved settings and the raw flag serve both directions:
 * the flag is set only once the switch has succeeded, so a restore without one does nothing.
 */
#include "pc/host/RawTerminal.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <termios.h>
#include <unistd.h>

namespace pc::host {

namespace {

termios saved{};
bool raw = false;

void restore() {
    if (raw) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        raw = false;
    }
}

// Only async-signal-safe calls: the terminal back, then the signal's own end.
void restoreAndEnd(int signal) {
    restore();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool makeRaw() {
    if (raw) {
        return true;
    }
    if (!inputIsTerminal() || ::tcgetattr(STDIN_FILENO, &saved) != 0) {
        return false;
    }
    termios keys = saved;
    // With ISIG off Ctrl-C arrives as byte 3; with ICRNL off Enter stays 13 and does not become
    // 10.
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    keys.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    // With both at zero, read returns at once, and 0 bytes mean that nothing is waiting.
    keys.c_cc[VMIN] = 0;
    keys.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &keys) != 0) {
        return false;
    }
    raw = true;
    static const bool registered = [] {
        std::atexit(restore);
        for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
            std::signal(signal, restoreAndEnd);
        }
        return true;
    }();
    return registered;
}

} // namespace

bool inputIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

int typedByte() {
    unsigned char byte = 0;
    if (!makeRaw() || ::read(STDIN_FILENO, &byte, 1) != 1) {
        return -1;
    }
    return byte;
}

} // namespace pc::host
