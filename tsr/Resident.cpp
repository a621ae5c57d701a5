#include "tsr/Resident.h"

#include "radio/KeyboardTuning.h"

namespace resident {

// Defined in this order so that the heap outlives the tuner, whose destruction halts it.
uint32_t tickCount = 0;
ResidentHeap heap;
DebugConsole console;
Tuner tuner;
uint16_t handlerDepth = 0;
uint16_t bytesPerPoll = 1;

void reset() {
    tuner.halt();
    heap.clear();
    console.enabled = 1;
    tickCount = 0;
    handlerDepth = 0;
    bytesPerPoll = 1;
    KeyboardTuning::resetShared();
}

} // namespace resident
