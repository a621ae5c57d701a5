// The I/O port space: `in` and `out` of bytes by port address, routed to the device attached
// at that address. A read of a port nothing answers gives FFh, as an open ISA bus does.
#pragma once

#include "pc/IoDevice.h"

#include <cstdint>
#include <vector>

namespace pc {

class IoBus {
public:
    // Attaches `device` at ports base .. base + count - 1; a later attachment over the same ports
    // wins, so a test can put a probe in front of a device.
    void attach(uint16_t base, uint16_t count, IoDevice& device);
    void detach(IoDevice& device);

    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);

private:
    struct Range {
        uint16_t base;
        uint16_t count;
        IoDevice* device;
    };
    const Range* find(uint16_t port) const;

    std::vector<Range> ranges_;
};

} // namespace pc
