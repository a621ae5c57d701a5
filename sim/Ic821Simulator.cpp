/*
 * IcomSimulator offers each command to modelCommand first; what that leaves alone falls to the
 * common frequency and mode commands, which reach this radio's registers through selected and
 * tunable. Band selection and the exchange therefore decide what later commands work on. The
 * on/off settings share one routine that both reads and sets them.
 */
#include "sim/Ic821Simulator.h"

#include <string>
#include <utility>

namespace sim {

namespace {

struct AmateurBand {
    uint32_t low;
    uint32_t high;
};

constexpr AmateurBand amateurBands[] = {{144000000, 148000000}, {430000000, 450000000}};

// Built by count so that code 00h gives a string of one byte, not an empty one.
std::string subcommand(uint8_t code) {
    return std::string(1, static_cast<char>(code));
}

} // namespace

Ic821Simulator::Ic821Simulator(CivBus& bus, uint8_t address) : IcomSimulator(bus, address) {}

int Ic821Simulator::amateurBand(uint32_t hz) {
    int n = 1;
    for (const AmateurBand& b : amateurBands) {
        if (hz >= b.low && hz <= b.high) {
            return n;
        }
        ++n;
    }
    return 0;
}

const IcomSimulator::Register& Ic821Simulator::bandOn(uint32_t hz) const {
    // Relies on the bands sitting in different amateur bands: sub is returned whenever main does
    // not match.
    return amateurBand(mainBand().hz) == amateurBand(hz) ? mainBand() : subBand();
}

bool Ic821Simulator::tunable(uint32_t hz) const {
    const Register& r = subSelected_ ? subBand() : mainBand();
    // The test for 0 matters once a dial has left both amateur bands: two frequencies outside them
    // would otherwise count as the same band.
    return amateurBand(hz) != 0 && amateurBand(hz) == amateurBand(r.hz);
}

void Ic821Simulator::turnBandDial(bool onSub, int32_t hz) {
    Register& r = onSub ? subBand() : mainBand();
    r.hz = static_cast<uint32_t>(static_cast<int64_t>(r.hz) + hz);
    announce(r);
}

IcomSimulator::Outcome Ic821Simulator::modelCommand(uint8_t command, std::string_view data) {
    switch (command) {
    case selectBand:
        return bandCommand(data);
    case split:
        return switchCommand(split, {}, data, split_);
    case settings:
        return switchCommand(settings, subcommand(satelliteSetting), data, satellite_);
    case transmitter:
        return switchCommand(transmitter, subcommand(transmitSetting), data, transmitting_);
    default:
        return Outcome::notMine;
    }
}

IcomSimulator::Outcome Ic821Simulator::bandCommand(std::string_view data) {
    if (data.size() != 1) {
        return Outcome::refused;
    }
    switch (static_cast<uint8_t>(data[0])) {
    case main:
        subSelected_ = false;
        return Outcome::accepted;
    case sub:
        subSelected_ = true;
        return Outcome::accepted;
    case exchange:
        // The bands trade places; each place keeps the VFO it works on.
        std::swap(main_.vfos, sub_.vfos);
        return Outcome::accepted;
    case vfoA:
    case vfoB:
        // Only 0 and 1 get here, so the index stays inside vfos.
        selectedBand().vfo = data[0];
        return Outcome::accepted;
    default:
        return Outcome::refused;
    }
}

IcomSimulator::Outcome Ic821Simulator::switchCommand(uint8_t command, std::string_view subcommand,
                                                     std::string_view data, bool& on) {
    // Data shorter than the subcommand fails here, so the substr below cannot throw; an empty
    // subcommand, as for split, matches any data.
    if (data.substr(0, subcommand.size()) != subcommand) {
        return Outcome::refused;
    }
    const std::string_view value = data.substr(subcommand.size());
    if (value.empty()) {
        // With satellite mode on, 1Ah 07h is answered 1Ah 07h 01h; the outcome then keeps
        // receiveFrame from adding FBh.
        answer(command, std::string(subcommand) + static_cast<char>(on ? 0x01 : 0x00));
        return Outcome::answered;
    }
    if (value.size() != 1 || static_cast<uint8_t>(value[0]) > 0x01) {
        return Outcome::refused;
    }
    on = value[0] == 0x01;
    return Outcome::accepted;
}

} // namespace sim
