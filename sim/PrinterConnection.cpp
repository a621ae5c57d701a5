/*
 * Keeps a printer port listed in the machine's BIOS table for as long as the object lives.
 */
#include "sim/PrinterConnection.h"

namespace sim {

// lptNumber counts from 1; line_ must be built before port_, which uses it.
PrinterConnection::PrinterConnection(pc::Machine& machine, int lptNumber,
                                     pc::RecordedPrinterLine::Listener toDevice)
    : machine_(machine), lptNumber_(lptNumber), line_(machine.bios(), std::move(toDevice)),
      port_(machine, pc::BiosDataArea::standardLptBases[lptNumber - 1], line_) {
    machine_.bios().setLptBase(lptNumber_, port_.base());
}

PrinterConnection::~PrinterConnection() {
    machine_.bios().setLptBase(lptNumber_, 0);
}

} // namespace sim
