// quintsim: a simulated radio on a pseudo-terminal, for running quinttsr without a radio.
//
//     quintsim kenwood [LINK]
//
// prints the device name to give quinttsr (QVCOM1=<name>), the LINK when one is given, and
// then the radio's dial each time it changes. Lines on standard input work the radio's controls:
//
//     dial <Hz>      turn the receive dial by Hz (negative: down)
//     key on|off     transmit or receive
//     silent on|off  the radio stops or starts answering
//     unplug         pull the cable: the pseudo-terminal goes away
//     plug           plug it back in (a new pseudo-terminal under the same LINK)
//     quit
#include "pc/host/PseudoTerminal.h"
#include "sim/KenwoodSimulator.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using sim::KenwoodSimulator;

const char* modeName(char digit) {
    switch (digit) {
    case '1':
        return "LSB";
    case '2':
        return "USB";
    case '3':
        return "CW";
    case '4':
        return "FM";
    case '5':
        return "AM";
    case '6':
        return "FSK";
    case '7':
        return "CW-R";
    case '9':
        return "FSK-R";
    default:
        return "?";
    }
}

void show(const KenwoodSimulator::Dial& d) {
    std::printf("A %u.%06u %s | B %u.%06u %s | rx %c tx %c%s\n", d.a.hz / 1000000, d.a.hz % 1000000,
                modeName(d.a.mode), d.b.hz / 1000000, d.b.hz % 1000000, modeName(d.b.mode),
                d.receiveVfo ? 'B' : 'A', d.transmitVfo ? 'B' : 'A',
                d.transmitting ? " TRANSMIT" : "");
    std::fflush(stdout);
}

// One control line; false when it asks to quit.
bool control(const std::string& line, KenwoodSimulator& radio, pc::host::PseudoTerminal& tty) {
    std::istringstream words(line);
    std::string word, value;
    words >> word >> value;
    if (word == "dial") {
        radio.turnDial(static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10)));
    } else if (word == "key") {
        radio.key(value == "on");
    } else if (word == "silent") {
        radio.setSilent(value == "on");
    } else if (word == "unplug") {
        tty.unplug();
    } else if (word == "plug") {
        tty.plug();
    } else if (word == "quit") {
        return false;
    } else if (!word.empty()) {
        std::fprintf(stderr, "quintsim: unknown control \"%s\"\n", word.c_str());
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) != "kenwood") {
        std::fputs("usage: quintsim kenwood [LINK]\n", stderr);
        return 2;
    }
    pc::host::PseudoTerminal tty(argc > 2 ? argv[2] : "");
    KenwoodSimulator::Dial start;
    start.a = {145900000, KenwoodSimulator::modeUsb};
    start.b = {435100000, KenwoodSimulator::modeUsb};
    KenwoodSimulator radio([&tty](std::string_view reply) { tty.write(reply); });
    radio.setDial(start);
    if (!tty.plug()) {
        std::perror("quintsim: no pseudo-terminal");
        return 1;
    }
    std::printf("%s\n", tty.name().c_str());
    show(radio.dial());

    constexpr int standardInput = 0;
    bool controlsOpen = true;
    std::string pendingControl;
    KenwoodSimulator::Dial shown = radio.dial();
    for (;;) {
        std::vector<int> fds;
        if (controlsOpen) {
            fds.push_back(standardInput);
        }
        if (tty.isPlugged()) {
            fds.push_back(tty.fd());
        }
        for (const int fd : pc::host::waitReadable(fds, 1000)) {
            if (fd == standardInput) {
                const std::string more = pc::host::readAvailable(standardInput);
                controlsOpen = !more.empty();
                pendingControl += more;
                for (std::size_t end; (end = pendingControl.find('\n')) != std::string::npos;) {
                    const std::string line = pendingControl.substr(0, end);
                    pendingControl.erase(0, end + 1);
                    if (!control(line, radio, tty)) {
                        return 0;
                    }
                }
            } else if (fd == tty.fd()) {
                for (const char c : tty.read()) {
                    radio.receive(static_cast<uint8_t>(c));
                }
            }
        }
        if (!(radio.dial() == shown)) {
            shown = radio.dial();
            show(shown);
        }
    }
}
