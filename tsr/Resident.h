// The resident program's globals, in one place. Tests reset them between cases.
#pragma once

#include "tsr/DebugConsole.h"
#include "tsr/ResidentHeap.h"
#include "tsr/Tuner.h"

#include <cstdint>

namespace resident {

// Timer ticks since start; 18 serve as one second.
extern uint32_t tickCount;
extern ResidentHeap heap;
extern DebugConsole console;
extern Tuner tuner;
// Bytes of a reply a driver that counts replies in byte by byte takes in one poll: one, as the
// radios' timing was worked out for, or with QVFAST=1 every byte waiting, so that an update is
// bounded by the line rather than by the tick.
inline constexpr uint16_t everyByteWaiting = 0xFFFF;
extern uint16_t bytesPerPoll;
// Resident handlers now active (API, orbit hook, timer); changed only with interrupts disabled.
extern uint16_t handlerDepth;

// Back to the state at start: the tuner halted, the heap empty, the console enabled, no ticks,
// no handler active.
void reset();

} // namespace resident
