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

// Back to the state at start: the tuner halted, the heap empty, the console enabled, no ticks.
void reset();

} // namespace resident
