// IN and OUT of a byte at an I/O port of the current machine.
#pragma once

#include "pc/Machine.h"

#include <cstdint>

namespace pc {

inline uint8_t inPort(uint16_t port) {
    return machine().bus().in(port);
}
inline void outPort(uint16_t port, uint8_t value) {
    machine().bus().out(port, value);
}

} // namespace pc
