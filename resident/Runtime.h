// What the resident program's parts share while it runs: the tick count, the heap, the console and
// the pace of reply bytes. The tuner and its drivers both use them; their one owner is here. Tests
// reset them between cases.
#pragma once

#include "resident/DebugConsole.h"
#include "resident/ResidentHeap.h"

#include <cstdint>

namespace resident {

// Timer ticks since start; 18 serve as one second.
extern uint32_t tickCount;
extern constinit ResidentHeap heap;
extern DebugConsole console;
// Bytes of a reply a driver that counts replies in byte by byte takes in one poll: one, as the
// radios' timing was worked out for, or with QVFAST=1 every byte waiting, so that an update is
// bounded by the line rather than by the tick.
inline constexpr uint16_t everyByteWaiting = 0xFFFF;
extern uint16_t bytesPerPoll;
// QVFAST=1: the tuner also goes on between ticks, as soon as the bytes allow.
inline bool fastLine() {
    return bytesPerPoll == everyByteWaiting;
}
// The quiet ticks (see Radio::quietTicks) of a part that only new input can make act.
inline constexpr uint32_t quietForever = 0xFFFFFFFF;
// The ticks from now before the one that reaches `deadline` (0: none, quietForever).
inline uint32_t ticksBefore(uint32_t deadline) {
    if (deadline == 0) {
        return quietForever;
    }
    return deadline > tickCount ? deadline - tickCount - 1 : 0;
}
// Resident handlers now active (API, orbit hook, timer); changed only with interrupts disabled.
extern uint16_t handlerDepth;

// Back to the state at start: the heap empty, the console enabled, no ticks, no handler active,
// one reply byte a poll. Whatever still holds blocks of the heap must be gone first.
void resetRuntime();

} // namespace resident
