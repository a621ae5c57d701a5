// Installs a handler on a hardware interrupt line and puts back what was there before.
#pragma once

#include "pc/Vector.h"

#include <cstdint>

struct IrqHook {
    uint8_t irq = 0;
    // 1 when the line was already unmasked at install: another handler serves it too.
    uint8_t wasEnabled = 0;
    pc::Vector previousHandler;

    // 1, or 0 when irq is above 15 (nothing done).
    uint16_t install(uint16_t irq, const pc::Vector& handler);
    void restore();

    // The interrupt controller's command and mask ports for `irq`.
    static uint16_t commandPort(uint8_t irq);
    static uint16_t maskPort(uint8_t irq);
    static uint8_t vectorOf(uint8_t irq);
    static uint8_t maskBit(uint8_t irq) { return static_cast<uint8_t>(1u << (irq & 7)); }
    // Non-specific end-of-interrupt to the controllers that hold `irq` in service.
    static void endOfInterrupt(uint8_t irq);
};
