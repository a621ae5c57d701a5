/*
 * Keeps a UART listed in the machine's BIOS table for as long as the object lives.
 */
#include "sim/SerialConnection.h"

namespace sim {

// comNumber counts from 1 and picks both base and IRQ; line_ must be built before uart_, which
// uses it.
SerialConnection::SerialConnection(pc::Machine& machine, int comNumber,
                                   const pc::LineSettings& device,
                                   pc::SimulatedLine::Deliver toDevice)
    : machine_(machine), comNumber_(comNumber),
      line_(machine.events(), device, std::move(toDevice)),
      uart_(machine, pc::BiosDataArea::standardComBases[comNumber - 1], irqOf(comNumber), line_) {
    machine_.bios().setComBase(comNumber_, uart_.base());
}

SerialConnection::~SerialConnection() {
    machine_.bios().setComBase(comNumber_, 0);
}

} // namespace sim
