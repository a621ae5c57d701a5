#include "radio/PortSlots.h"

namespace {

template <std::size_t Slot> void serviceSlot(pc::Registers& regs, std::span<const uint8_t>) {
    if (SerialPort* port = portSlots[Slot].port) {
        serviceUart(*port, regs);
    }
}

} // namespace

std::array<PortSlot, portSlotCount> portSlots{{
    {nullptr, serviceSlot<0>},
    {nullptr, serviceSlot<1>},
    {nullptr, serviceSlot<2>},
    {nullptr, serviceSlot<3>},
}};
