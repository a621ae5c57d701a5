#include "radio/ParallelPort.h"

#include "pc/Machine.h"
#include "pc/PortIo.h"
#include "radio/TickWait.h"

namespace {
constexpr uint16_t biosPrinterPorts = 4;
constexpr uint8_t initialiseLow = 0x04; // control: INIT high, so the reset pulse can end
constexpr uint8_t controlIdle = 0x00;
constexpr uint32_t resetTicks = 18;

uint16_t biosAddress(uint16_t lptNumber) {
    if (lptNumber < 1 || lptNumber > biosPrinterPorts) {
        return 0;
    }
    return pc::machine().bios().lptBase(lptNumber);
}
} // namespace

uint16_t ParallelPort::open(uint16_t lptNumber, uint16_t baseAddress) {
    lastData = 0;
    base = baseAddress != 0 ? baseAddress : biosAddress(lptNumber);
    if (base == 0) {
        return 0;
    }
    pc::outPort(base + controlRegister, initialiseLow);
    // The first write took the device up: one another program has is not waited on.
    if (pc::machine().backend().lineHeldElsewhere(base)) {
        base = 0;
        return 0;
    }
    waitTicks(resetTicks);
    pc::outPort(base + controlRegister, controlIdle);
    pc::outPort(base + dataRegister, 0);
    return 1;
}

uint8_t ParallelPort::readStatus() const {
    return pc::inPort(base + statusRegister);
}

void ParallelPort::writeData(uint8_t value) {
    lastData = value;
    if (base != 0) { // a closed port has no address to write to
        pc::outPort(base + dataRegister, value);
    }
}

void ParallelPort::close() {
    if (base != 0) {
        pc::outPort(base + dataRegister, 0);
        base = 0;
    }
}
