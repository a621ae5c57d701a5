// The four slots an open serial port can take, each with its own fixed interrupt service
// routine, so that no handler is made at run time.
#pragma once

#include "pc/Vector.h"
#include "radio/SerialPort.h"

#include <array>

struct PortSlot {
    SerialPort* port; // null while the slot is free
    pc::Handler service;
};

inline constexpr std::size_t portSlotCount = 4;
extern std::array<PortSlot, portSlotCount> portSlots;

// On the fast line, called at the end of a serial interrupt that took bytes in, so that a driver
// can go on with a reply as soon as it is whole instead of on the next tick. Null when nothing
// listens; the one called runs with interrupts disabled.
using BytesArrived = void (*)();
extern BytesArrived bytesArrived;
