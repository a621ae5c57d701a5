#include "sim/Ic821Simulator.h"

#include <utility>

namespace sim {

namespace {

struct AmateurBand {
    uint32_t low;
    uint32_t high;
};

constexpr AmateurBand amateurBands[] = {{144000000, 148000000}, {430000000, 450000000}};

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

bool Ic821Simulator::tunable(uint32_t hz) const {
    const Register& r = subSelected_ ? sub_ : main_;
    return amateurBand(hz) != 0 && amateurBand(hz) == amateurBand(r.hz);
}

void Ic821Simulator::turnBandDial(bool subBand, int32_t hz) {
    Register& r = subBand ? sub_ : main_;
    r.hz = static_cast<uint32_t>(static_cast<int64_t>(r.hz) + hz);
    announce(r);
}

IcomSimulator::Outcome Ic821Simulator::modelCommand(uint8_t command, std::string_view data) {
    if (command != selectBand) {
        return Outcome::notMine;
    }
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
        std::swap(main_, sub_);
        return Outcome::accepted;
    default:
        return Outcome::refused;
    }
}

} // namespace sim
