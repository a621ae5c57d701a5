// The host's printer ports: a printer port at LPT n's base on the machine's bus, with a ppdev
// line to the device that QVLPTn names, for each LPT port listed in the BIOS table.
#pragma once

#include "pc/PrinterPort.h"
#include "pc/host/PpdevLine.h"

#include <memory>
#include <vector>

namespace pc {
class Machine;
}

namespace pc::host {

class HostPrinterPorts {
public:
    explicit HostPrinterPorts(Machine& machine);

    // Whether the device of the printer port at `base` is claimed by another program.
    bool heldElsewhere(uint16_t base) const;

private:
    struct Port {
        std::unique_ptr<PpdevLine> line;
        std::unique_ptr<PrinterPort> port;
    };
    std::vector<Port> ports_;
};

} // namespace pc::host
