/*
 * Derives an interrupt line's ports and vector from its number; install saves the old vector and
 * mask state that restore puts back, so restore must follow a successful install.
 */
#include "radio/IrqHook.h"

#include "pc/Interrupts.h"
#include "pc/PortIo.h"

namespace {
constexpr uint16_t masterCommand = 0x20;
constexpr uint16_t slaveCommand = 0xA0;
constexpr uint8_t endOfInterruptCommand = 0x20;
constexpr uint8_t lastIrq = 15;
} // namespace

uint16_t IrqHook::commandPort(uint8_t irq) {
    return irq < 8 ? masterCommand : slaveCommand;
}

uint16_t IrqHook::maskPort(uint8_t irq) {
    return static_cast<uint16_t>(commandPort(irq) + 1);
}

uint8_t IrqHook::vectorOf(uint8_t irq) {
    return static_cast<uint8_t>(irq < 8 ? irq + 0x08 : irq + 0x68);
}

void IrqHook::endOfInterrupt(uint8_t irq) {
    // The slave's lines reach the processor through the master, so both need the command.
    if (irq > 7) {
        pc::outPort(slaveCommand, endOfInterruptCommand);
    }
    pc::outPort(masterCommand, endOfInterruptCommand);
}

uint16_t IrqHook::install(uint16_t line, const pc::Vector& handler) {
    if (line > lastIrq) {
        return 0;
    }
    irq = static_cast<uint8_t>(line);
    previousHandler = dos::getVector(vectorOf(irq));
    dos::setVector(vectorOf(irq), handler);
    const uint8_t mask = pc::inPort(maskPort(irq));
    wasEnabled = (mask & maskBit(irq)) ? 0 : 1;
    // A masked line is opened only now, so its first interrupt finds the new handler.
    pc::outPort(maskPort(irq), static_cast<uint8_t>(mask & ~maskBit(irq)));
    return 1;
}

// The vector saved at install comes back whatever was installed since, so ports that share a
// line must be closed in the reverse order of opening.
void IrqHook::restore() {
    dos::setVector(vectorOf(irq), previousHandler);
    // A line found unmasked stays so, or its earlier handler would get no more interrupts.
    if (wasEnabled == 0) {
        pc::outPort(maskPort(irq), static_cast<uint8_t>(pc::inPort(maskPort(irq)) | maskBit(irq)));
    }
}
