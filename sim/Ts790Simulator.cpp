#include "sim/Ts790Simulator.h"

#include <cstdio>
#include <utility>

namespace sim {

namespace {

bool isFlag(std::string_view parameters) {
    return parameters == "0" || parameters == "1";
}

} // namespace

Ts790Simulator::Ts790Simulator(Transmit transmit) : KenwoodSimulator(std::move(transmit)) {}

void Ts790Simulator::turnDial(int32_t hz) {
    if (!locked_) {
        KenwoodSimulator::turnDial(hz);
    }
}

void Ts790Simulator::key(bool transmitting) {
    transmitting_ = transmitting;
}

void Ts790Simulator::turnTransmitDial(int32_t hz) {
    Vfo& vfo = inUse(bandDial(transmitBand));
    vfo.hz = static_cast<uint32_t>(static_cast<int64_t>(vfo.hz) + hz);
}

const KenwoodSimulator::Dial& Ts790Simulator::band(int index) const {
    return index == controlled_ ? dial() : other_;
}

void Ts790Simulator::setBand(int index, const Dial& dial) {
    bandDial(index) = dial;
}

KenwoodSimulator::Dial& Ts790Simulator::bandDial(int index) {
    return index == controlled_ ? panel() : other_;
}

KenwoodSimulator::Outcome Ts790Simulator::modelCommand(std::string_view word,
                                                       std::string_view parameters) {
    bool understood = false;
    if (word == "DC") {
        understood = controlCommand(parameters);
    } else if (word == "FN") {
        understood = functionCommand(parameters);
    } else if (word == "LK") {
        understood = lockCommand(parameters);
    } else if (word == "ST") {
        // The dial's step: the simulated dial is turned in hertz, so it changes nothing here.
        understood = isFlag(parameters);
    } else if (word == "MD") {
        understood = modeCommand(parameters);
    } else if (word == "IF") {
        understood = statusQuery(parameters);
    } else if (word == "FR" || word == "FT" || word == "FS" || word == "FL") {
        // Split, fine steps and the filter choice belong to the one-band radios.
        understood = false;
    } else {
        return Outcome::notMine;
    }
    return understood ? Outcome::done : Outcome::refused;
}

bool Ts790Simulator::controlCommand(std::string_view parameters) {
    if (!isFlag(parameters)) {
        return false;
    }
    const int band = parameters[0] - '0';
    if (band != controlled_) {
        std::swap(panel(), other_);
        controlled_ = band;
    }
    return true;
}

// "FN0" works the controlled band on VFO A, "FN1" on VFO B, for receiving and sending alike.
bool Ts790Simulator::functionCommand(std::string_view parameters) {
    if (!isFlag(parameters)) {
        return false;
    }
    panel().receiveVfo = panel().transmitVfo = parameters[0] - '0';
    return true;
}

bool Ts790Simulator::lockCommand(std::string_view parameters) {
    if (!isFlag(parameters)) {
        return false;
    }
    locked_ = parameters == "1";
    return true;
}

// The radio knows lsb, usb, cw and fm only.
bool Ts790Simulator::modeCommand(std::string_view parameters) {
    if (parameters.empty()) {
        reply(std::string("MD") + inUse(panel()).mode + ';');
        return true;
    }
    if (parameters.size() != 1 || parameters[0] < '1' || parameters[0] > '4') {
        return false;
    }
    inUse(panel()).mode = parameters[0];
    return true;
}

// The record shows the controlled band's VFO while receiving; while transmitting it shows the
// transmit band's, with that band's digit in column 23, which is blank on the receive side.
bool Ts790Simulator::statusQuery(std::string_view parameters) {
    if (!parameters.empty()) {
        return false;
    }
    Dial& shown = transmitting_ ? bandDial(transmitBand) : panel();
    const Vfo& vfo = inUse(shown);
    const char side = transmitting_ ? static_cast<char>('0' + transmitBand) : ' ';
    char text[48];
    std::snprintf(text, sizeof text, "IF%011u     +0000%c0000%c%c%c000000;",
                  static_cast<unsigned>(vfo.hz), side, transmitting_ ? '1' : '0', vfo.mode,
                  static_cast<char>('0' + shown.receiveVfo));
    reply(text);
    return true;
}

} // namespace sim
