#include "sim/Ts2000Simulator.h"

#include <utility>

namespace sim {

namespace {

bool onlyOf(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

} // namespace

Ts2000Simulator::Ts2000Simulator(Transmit transmit) : KenwoodSimulator(std::move(transmit)) {}

void Ts2000Simulator::turnDial(int32_t hz) {
    if (!locked_) {
        KenwoodSimulator::turnDial(hz);
    }
}

void Ts2000Simulator::turnTransmitDial(int32_t hz) {
    Vfo& vfo = panel().transmitVfo == 0 ? panel().a : panel().b;
    vfo.hz = static_cast<uint32_t>(static_cast<int64_t>(vfo.hz) + hz);
}

KenwoodSimulator::Outcome Ts2000Simulator::modelCommand(std::string_view word,
                                                        std::string_view parameters) {
    bool understood = false;
    if (word == "SA") {
        understood = satelliteCommand(parameters);
    } else if (word == "LK") {
        understood = lockCommand(parameters);
    } else if (word == "FL") {
        // Its filters are set by other commands.
        understood = false;
    } else if (word == "RT" || word == "XT") {
        // The offsets themselves are not simulated; switching them is accepted.
        understood = parameters == "0" || parameters == "1";
    } else {
        return Outcome::notMine;
    }
    return understood ? Outcome::done : Outcome::refused;
}

// In satellite mode the common panel's receive VFO is the one under control: VFO A, or VFO B
// while the fourth flag gives the panel to the transmit side.
bool Ts2000Simulator::satelliteCommand(std::string_view parameters) {
    if (parameters.empty()) {
        reply("SA" + satellite_ + ';');
        return true;
    }
    if (parameters.size() != satellite_.size() || !onlyOf(parameters, "01")) {
        return false;
    }
    satellite_ = parameters;
    if (satellite()) {
        panel().receiveVfo = controlOnTransmit() ? 1 : 0;
        panel().transmitVfo = 1;
    }
    return true;
}

// "LK" takes two digits: the frequency lock (0 off) and the lock of the other controls.
bool Ts2000Simulator::lockCommand(std::string_view parameters) {
    if (parameters.size() != 2 || !onlyOf(parameters, "012")) {
        return false;
    }
    locked_ = parameters[0] != '0';
    return true;
}

} // namespace sim
