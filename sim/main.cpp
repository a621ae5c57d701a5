// quintsim: a simulated radio on a pseudo-terminal, for running quinttsr without a radio. It
// prints the terminal and the LINK when one is given, the name to give quinttsr, then the radio's
// dial each time it changes; lines on standard input work the radio's controls (see `usage`).
// It ends on "quit" or on SIGTERM, SIGINT or SIGHUP, and then removes the LINK, so that nothing is
// left that names a terminal which is no longer the radio.
#include "pc/host/PseudoTerminal.h"
#include "pc/host/StandardOptions.h"
#include "sim/Ft100Simulator.h"
#include "sim/Ft736Simulator.h"
#include "sim/Ft817Simulator.h"
#include "sim/Ft847Simulator.h"
#include "sim/IcomBus.h"
#include "sim/KenwoodSimulator.h"
#include "sim/LineNoise.h"
#include "sim/Ts2000Simulator.h"
#include "sim/Ts790Simulator.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using sim::Ft100Simulator;
using sim::Ft817Simulator;
using sim::Ft847Simulator;
using sim::KenwoodSimulator;
using sim::Ts2000Simulator;
using sim::Ts790Simulator;

constexpr const char* usage =
    "usage: quintsim kenwood|ts790|ts2000|ft736|ft847|ft817|ft100 [LINK]\n"
    "       quintsim ICOM[@ADDR][,ICOM[@ADDR]...] [LINK]\n"
    "A simulated radio on a pseudo-terminal: give quinttsr its LINK, or the device without one\n"
    "(QVCOM1=LINK).\n"
    "models:\n"
    "  kenwood        a Kenwood transceiver (TS-850): VFO A and B, split\n"
    "  ts790          the TS-790: two bands, the first transmits\n"
    "  ts2000         the TS-2000, with satellite mode\n"
    "  ft736          the FT-736: commanded only, never answers; satellite mode with its receive\n"
    "                 and transmit VFOs (its dial is retuned with the tuner's Caps-Lock keys)\n"
    "  ft847          the FT-847: main VFO, and satellite mode with its receive and transmit VFOs\n"
    "  ft817          the FT-817: VFO A and B, split, an answer to every command\n"
    "  ft100          the FT-100: VFO A and B, split, answering only its status reads\n"
    "  ICOM[@ADDR],.. Icom radios on one CI-V bus, each at its address (hex): ic821 (4C),\n"
    "                 ic910 (60), both with a main and a sub band; icom (58), one register\n"
    "controls, one a line on standard input:\n"
    "  dial <Hz>      turn the receive dial by Hz (negative: down)\n"
    "  txdial <Hz>    turn the transmit VFO by Hz (all but kenwood)\n"
    "  key on|off     transmit or receive\n"
    "  silent on|off  the radio stops or starts answering (ft736: switched off, or on again)\n"
    "  noise <bytes>  a burst of line noise from the radio at the line's pace, as RF in its\n"
    "                 cable gives\n"
    "  unplug         pull the cable: the pseudo-terminal goes away\n"
    "  plug           plug it back in (a new pseudo-terminal under the same LINK)\n"
    "  quit           end, removing the LINK (as SIGTERM, SIGINT and SIGHUP do)\n"
    "on a CI-V bus, for the radio at @ADDR when the line starts with it, else the first:\n"
    "  dial <Hz>      turn the dial (of the main band)\n"
    "  subdial <Hz>   turn the dial of the sub band (ic821, ic910)\n"
    "  silent on|off  the radio stops or starts answering\n"
    "  transceive on|off  the radio announces each turn of its dial on the bus\n"
    "  collide        a collision on the bus\n"
    "  noise <N> [<baud>]  N bytes of line noise, as long as they take at baud (1200 if none);\n"
    "                 meanwhile nothing crosses the bus\n";

// Written to by the stop signals, so that the wait for input ends at once.
int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(stopPipe[1], &byte, 1);
}

bool stopOnSignals() {
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    return true;
}

using Transmit = std::function<void(std::string_view reply)>;

// The radio of a model: the bytes it takes, the operator's controls, what the operator sees of
// it and the transmit VFO's knob.
struct Station {
    std::shared_ptr<void> radio;
    std::function<void(uint8_t)> receive;
    std::function<void(int32_t)> turnDial;
    std::function<void(bool)> key;
    std::function<void(bool)> setSilent;
    std::function<std::string()> view;
    std::function<void(int32_t)> turnTransmitDial;
    // Controls of the model's own, tried first; false for a line that is none of them.
    std::function<bool(const std::string& line)> control;
};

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

std::string hertz(uint32_t hz) {
    char text[24];
    std::snprintf(text, sizeof text, "%u.%06u", hz / 1000000, hz % 1000000);
    return text;
}

std::string vfoView(const KenwoodSimulator::Vfo& v) {
    return hertz(v.hz) + " " + modeName(v.mode);
}

std::string dialView(const KenwoodSimulator::Dial& d) {
    return "A " + vfoView(d.a) + " | B " + vfoView(d.b) + " | rx " + (d.receiveVfo ? 'B' : 'A') +
           " tx " + (d.transmitVfo ? 'B' : 'A') + (d.transmitting ? " TRANSMIT" : "");
}

template <typename Radio> Radio& make(Station& station, Transmit transmit) {
    auto radio = std::make_shared<Radio>(std::move(transmit));
    Radio& made = *radio;
    station.radio = std::move(radio);
    station.receive = [&made](uint8_t byte) { made.receive(byte); };
    station.turnDial = [&made](int32_t hz) { made.turnDial(hz); };
    station.key = [&made](bool on) { made.key(on); };
    station.setSilent = [&made](bool on) { made.setSilent(on); };
    return made;
}

// The host's time, for a radio that tells a pause between the bytes of a command.
pc::Time hostTime() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return pc::fromMicroseconds(
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

// A busy host may hold the tuner's bytes back for a while: only a gap longer than any such
// stall, and still well short of the tuner's reply time-out, is a pause that ends a command.
constexpr pc::Time hostCommandPause = 8 * sim::CatSimulator::commandPause;

// A CAT radio shows itself, has a transmit knob of its own and drops a command cut short.
template <typename Radio> Radio& makeCat(Station& station, Transmit transmit) {
    Radio& radio = make<Radio>(station, std::move(transmit));
    radio.setClock(hostTime, hostCommandPause);
    station.view = [&radio] { return radio.view(); };
    station.turnTransmitDial = [&radio](int32_t hz) { radio.turnTransmitDial(hz); };
    return radio;
}

// The model's radio as the operator left it before the computer took over; false for a model
// that is not simulated.
bool makeStation(const std::string& model, Station& station, Transmit transmit) {
    KenwoodSimulator::Dial start;
    if (model == "kenwood") {
        KenwoodSimulator& radio = make<KenwoodSimulator>(station, std::move(transmit));
        start.a = {145900000, KenwoodSimulator::modeUsb};
        start.b = {435100000, KenwoodSimulator::modeUsb};
        radio.setDial(start);
        station.view = [&radio] { return dialView(radio.dial()); };
    } else if (model == "ts2000") {
        Ts2000Simulator& radio = make<Ts2000Simulator>(station, std::move(transmit));
        start.a = {145900000, KenwoodSimulator::modeUsb};
        start.b = {435800000, KenwoodSimulator::modeUsb};
        radio.setDial(start);
        station.view = [&radio] {
            return dialView(radio.dial()) + (radio.satellite() ? " SAT" : "");
        };
        station.turnTransmitDial = [&radio](int32_t hz) { radio.turnTransmitDial(hz); };
    } else if (model == "ts790") {
        Ts790Simulator& radio = make<Ts790Simulator>(station, std::move(transmit));
        start.a = start.b = {145900000, KenwoodSimulator::modeUsb};
        radio.setBand(Ts790Simulator::transmitBand, start);
        start.a = start.b = {435900000, KenwoodSimulator::modeUsb};
        radio.setBand(Ts790Simulator::receiveBand, start);
        station.view = [&radio] {
            const auto& up = radio.band(Ts790Simulator::transmitBand);
            const auto& down = radio.band(Ts790Simulator::receiveBand);
            return "main A " + vfoView(up.a) + " B " + vfoView(up.b) + " | sub A " +
                   vfoView(down.a) + " B " + vfoView(down.b) +
                   (radio.transmitting() ? " TRANSMIT" : "");
        };
        station.turnTransmitDial = [&radio](int32_t hz) { radio.turnTransmitDial(hz); };
    } else if (model == "ft736") {
        auto radio = std::make_shared<sim::Ft736Simulator>();
        sim::Ft736Simulator& made = *radio;
        station.radio = std::move(radio);
        station.receive = [&made](uint8_t byte) { made.receive(byte); };
        // Its dial is the PC's business: nothing the radio's knobs do is ever read back.
        station.turnDial = [](int32_t) {};
        station.key = [](bool) {};
        station.setSilent = [&made](bool off) { made.setPowered(!off); };
        station.view = [&made] { return made.view(); };
    } else if (model == "ft847") {
        Ft847Simulator& radio = makeCat<Ft847Simulator>(station, std::move(transmit));
        radio.setPanel({{145900000, Ft847Simulator::modeUsb},
                        {435850000, Ft847Simulator::modeUsb},
                        {145950000, Ft847Simulator::modeLsb}});
    } else if (model == "ft817") {
        Ft817Simulator& radio = makeCat<Ft817Simulator>(station, std::move(transmit));
        radio.setDial({{145900000, Ft817Simulator::modeFm}, {435800000, Ft817Simulator::modeFm}});
    } else if (model == "ft100") {
        Ft100Simulator& radio = makeCat<Ft100Simulator>(station, std::move(transmit));
        radio.setDial({{145900000, Ft100Simulator::modeFm}, {435800000, Ft100Simulator::modeFm}});
    } else if (std::shared_ptr<sim::IcomBus> bus = sim::IcomBus::make(model, std::move(transmit))) {
        station.radio = bus;
        station.receive = [bus = bus.get()](uint8_t byte) { bus->receive(byte); };
        station.view = [bus = bus.get()] { return bus->view(); };
        station.control = [bus = bus.get()](const std::string& line) { return bus->control(line); };
        bus->setClock(hostTime);
    } else {
        return false;
    }
    return true;
}

void show(const std::string& view) {
    std::printf("%s\n", view.c_str());
    std::fflush(stdout);
}

void showDevice(const pc::host::PseudoTerminal& tty) {
    show("device: " + tty.terminal());
    if (tty.name() != tty.terminal()) {
        show("link: " + tty.name());
    }
}

// Line noise from the radio at the pace the line is set to, as it would come down a cable; the
// display says when its last byte is out.
class NoiseBurst {
public:
    void start(std::size_t length) {
        pending_ = sim::lineNoise(length, seed_);
        sent_ = 0;
        started_ = std::chrono::steady_clock::now();
    }
    bool running() const { return sent_ < pending_.size(); }
    // The bytes due by now; all of them on a line of no known speed.
    void sendDue(pc::host::PseudoTerminal& tty) {
        if (!running()) {
            return;
        }
        const uint64_t perSecond = tty.charactersPerSecond();
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - started_)
                                 .count();
        const uint64_t paced = perSecond * static_cast<uint64_t>(elapsed) / 1000000;
        const std::size_t due =
            perSecond == 0 ? pending_.size() : std::min<std::size_t>(pending_.size(), paced);
        if (due > sent_) {
            tty.write(std::string_view(pending_).substr(sent_, due - sent_));
            sent_ = due;
        }
        if (!running()) {
            show("noise: " + std::to_string(pending_.size()) + " bytes sent");
        }
    }

private:
    std::string pending_;
    std::size_t sent_ = 0;
    std::chrono::steady_clock::time_point started_;
    uint32_t seed_ = 1;
};

// One control line; false when it asks to quit.
bool control(const std::string& line, Station& station, pc::host::PseudoTerminal& tty,
             NoiseBurst& noise) {
    if (station.control && station.control(line)) {
        return true;
    }
    std::istringstream words(line);
    std::string word, value;
    words >> word >> value;
    const auto hz = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
    if (word == "dial" && station.turnDial) {
        station.turnDial(hz);
    } else if (word == "txdial" && station.turnTransmitDial) {
        station.turnTransmitDial(hz);
    } else if (word == "key" && station.key) {
        station.key(value == "on");
    } else if (word == "silent" && station.setSilent) {
        station.setSilent(value == "on");
    } else if (word == "noise") {
        noise.start(static_cast<std::size_t>(std::strtoul(value.c_str(), nullptr, 10)));
    } else if (word == "unplug") {
        tty.unplug();
    } else if (word == "plug") {
        if (tty.plug()) {
            showDevice(tty);
        } else {
            std::fprintf(stderr, "quintsim: %s\n", tty.problem().c_str());
        }
    } else if (word == "quit") {
        return false;
    } else if (!word.empty()) {
        std::fprintf(stderr, "quintsim: unknown control \"%s\"\n", word.c_str());
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (pc::host::answeredStandardOption(argc, argv, usage)) {
        return 0;
    }
    pc::host::PseudoTerminal tty(argc > 2 ? argv[2] : "");
    Station station;
    if (argc < 2 ||
        !makeStation(argv[1], station, [&tty](std::string_view reply) { tty.write(reply); })) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (!stopOnSignals()) {
        std::perror("quintsim: no pipe for the stop signals");
        return 1;
    }
    if (!tty.plug()) {
        std::fprintf(stderr, "quintsim: %s\n", tty.problem().c_str());
        return 1;
    }
    showDevice(tty);
    std::string shown = station.view();
    show(shown);

    constexpr int standardInput = 0;
    bool controlsOpen = true;
    std::string pendingControl;
    NoiseBurst noise;
    for (;;) {
        std::vector<int> fds{stopPipe[0]};
        if (controlsOpen) {
            fds.push_back(standardInput);
        }
        if (tty.isPlugged()) {
            fds.push_back(tty.fd());
        }
        constexpr int noiseStepMs = 5;
        for (const int fd : pc::host::waitReadable(fds, noise.running() ? noiseStepMs : 1000)) {
            if (fd == stopPipe[0]) {
                return 0; // the terminal and its link go with the destructors
            }
            if (fd == standardInput) {
                const std::string more = pc::host::readAvailable(standardInput);
                controlsOpen = !more.empty();
                pendingControl += more;
                for (std::size_t end; (end = pendingControl.find('\n')) != std::string::npos;) {
                    const std::string line = pendingControl.substr(0, end);
                    pendingControl.erase(0, end + 1);
                    if (!control(line, station, tty, noise)) {
                        return 0;
                    }
                }
            } else if (fd == tty.fd()) {
                for (const char c : tty.read()) {
                    station.receive(static_cast<uint8_t>(c));
                }
            }
        }
        noise.sendDue(tty);
        if (station.view() != shown) {
            shown = station.view();
            show(shown);
        }
    }
}
