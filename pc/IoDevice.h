// A device on the I/O bus: registers at offsets from the base port it is attached at.
#pragma once

#include <cstdint>

namespace pc {

class IoDevice {
public:
    virtual ~IoDevice() = default;
    virtual uint8_t read(uint16_t offset) = 0;
    virtual void write(uint16_t offset, uint8_t value) = 0;
};

} // namespace pc
