// The host's serial ports: a UART at COM n's base on the machine's bus, on its usual line, with
// a tty line to the device that QVCOMn names, for each COM port listed in the BIOS table.
#pragma once

#include "pc/Uart.h"
#include "pc/host/TtyLine.h"

#include <memory>
#include <vector>

namespace pc {
class Machine;
}

namespace pc::host {

class HostBackend;

class HostComPorts {
public:
    HostComPorts(Machine& machine, HostBackend& backend);

    // Whether the UART at `base` is in use and its device is another program's.
    bool heldElsewhere(uint16_t base) const;

private:
    struct Port {
        std::unique_ptr<TtyLine> line;
        std::unique_ptr<Uart> uart;
    };
    std::vector<Port> ports_;
};

} // namespace pc::host
