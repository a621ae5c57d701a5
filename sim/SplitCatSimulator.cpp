/*
 * Turns and displays two VFOs, deriving the transmitting one from the VFO in use and the split
 * flag.
 */
#include "sim/SplitCatSimulator.h"

#include <utility>

namespace sim {

SplitCatSimulator::SplitCatSimulator(Transmit transmit) : CatSimulator(std::move(transmit)) {}

void SplitCatSimulator::turnDial(int32_t hz) {
    turn(vfo(dial_.inUse), hz);
}

void SplitCatSimulator::turnTransmitDial(int32_t hz) {
    // With split off this is the same VFO that turnDial() moves.
    turn(vfo(transmitVfo()), hz);
}

void SplitCatSimulator::powerCycle() {
    // Both VFOs keep their frequency and mode.
    dial_.inUse = 0;
    dial_.split = false;
}

std::string SplitCatSimulator::vfoView(const Vfo& v) const {
    return megahertz(v.hz) + " " + modeLabel(v.mode);
}

std::string SplitCatSimulator::view() const {
    return "A " + vfoView(dial_.a) + " | B " + vfoView(dial_.b) + " | rx " +
           (dial_.inUse ? 'B' : 'A') + " tx " + (transmitVfo() ? 'B' : 'A') +
           (dial_.split ? " SPLIT" : "") + (transmitting() ? " TRANSMIT" : "");
}

} // namespace sim
