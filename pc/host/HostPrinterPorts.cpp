/*
 * Pairs a printer port with a ppdev line for each LPT port that has both a base in the BIOS table
 * and a QVLPTn variable; other ports get no object here.
 */
#include "pc/host/HostPrinterPorts.h"

#include "pc/Machine.h"

#include <cstdlib>
#include <string>

namespace pc::host {

HostPrinterPorts::HostPrinterPorts(Machine& machine) {
    for (int n = 1; n <= 3; ++n) {
        const uint16_t base = machine.bios().lptBase(n);
        const char* device = std::getenv(("QVLPT" + std::to_string(n)).c_str());
        if (base == 0 || device == nullptr) {
            continue;
        }
        Port port;
        // Made before the printer port, which is handed a reference to it.
        port.line = std::make_unique<PpdevLine>(machine.events(), device);
        port.port = std::make_unique<PrinterPort>(machine, base, *port.line);
        ports_.push_back(std::move(port));
    }
}

bool HostPrinterPorts::heldElsewhere(uint16_t base) const {
    for (const Port& port : ports_) {
        if (port.port->base() == base) {
            return port.line->heldElsewhere();
        }
    }
    // A base without a printer port here counts as free.
    return false;
}

} // namespace pc::host
