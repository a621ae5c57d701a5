/*
 * Pairs a UART with a tty line for each COM port that has both a base in the BIOS table and a
 * QVCOMn variable, then answers by base whether such a line is held elsewhere.
 */
#include "pc/host/HostComPorts.h"

#include "pc/Machine.h"

#include <cstdlib>
#include <string>

namespace pc::host {

HostComPorts::HostComPorts(Machine& machine, HostBackend& backend) {
    for (int n = 1; n <= 4; ++n) {
        const uint16_t base = machine.bios().comBase(n);
        const char* device = std::getenv(("QVCOM" + std::to_string(n)).c_str());
        if (base == 0 || device == nullptr) {
            continue;
        }
        // COM1 and COM3 interrupt on IRQ 4, COM2 and COM4 on IRQ 3.
        const uint8_t irq = n % 2 == 1 ? 4 : 3;
        Port port;
        // The UART is handed this line, so the line is made first; both live on the heap, and
        // moving `port` leaves their addresses unchanged.
        port.line = std::make_unique<TtyLine>(backend, machine.events(), device);
        port.uart = std::make_unique<Uart>(machine, base, irq, *port.line);
        ports_.push_back(std::move(port));
    }
}

bool HostComPorts::heldElsewhere(uint16_t base) const {
    for (const Port& port : ports_) {
        if (port.uart->base() == base) {
            return port.line->heldElsewhere();
        }
    }
    // A base without a UART here counts as free.
    return false;
}

} // namespace pc::host
