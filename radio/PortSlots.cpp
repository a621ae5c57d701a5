/*
 * Each slot's routine serves the port registered there, then calls the listener if bytes came in
 * on the fast line.
 */
#include "radio/PortSlots.h"

#include "resident/Runtime.h"

namespace {

template <std::size_t Slot> void serviceSlot(pc::Registers& regs, std::span<const uint8_t>) {
    SerialPort* port = portSlots[Slot].port;
    if (port == nullptr || !serviceUart(*port, regs)) {
        return;
    }
    if (bytesArrived != nullptr && resident::fastLine()) {
        bytesArrived();
    }
}

} // namespace

// Entry N must hold serviceSlot<N>, since the routine looks up its port by N.
std::array<PortSlot, portSlotCount> portSlots{{
    {nullptr, serviceSlot<0>},
    {nullptr, serviceSlot<1>},
    {nullptr, serviceSlot<2>},
    {nullptr, serviceSlot<3>},
}};

BytesArrived bytesArrived = nullptr;
