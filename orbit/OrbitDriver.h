// The stand-in for the orbit-tracking driver: it owns its interrupt (QVORB, default 63h) with an
// entry record carrying "RotorDRV+OrbitDRV" at offset 10, accepts every call and returns from
// it. Every call is answered the same way, so that whoever made it can see what reached the
// driver, and in which order:
//
//   AX = the call's own AH:AL as received, BX = the AH:AL of the call before it (0 for none),
//   CX = the number of calls received so far.
#pragma once

#include "pc/Registers.h"

#include <cstdint>
#include <span>

namespace orbit {

inline constexpr uint8_t interruptInUse = 1;

// QVORB read as hexadecimal, or 63h when it is not set.
uint8_t orbitInterrupt();

// Takes the orbit interrupt: 0, or `interruptInUse` with nothing changed.
uint8_t install();

// Calls the orbit interrupt as a tracking program does; false when nobody answers it.
bool callOrbit(pc::Registers& regs, std::span<const uint8_t> data = {});

// Back to the state at start (tests).
void reset();

} // namespace orbit
