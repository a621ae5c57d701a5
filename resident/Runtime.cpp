/*
 * Holds the one definition of the shared state; a reset forgets heap blocks without running
 * destructors.
 */
#include "resident/Runtime.h"

namespace resident {

uint32_t tickCount = 0;
constinit ResidentHeap heap;
DebugConsole console;
uint16_t handlerDepth = 0;
uint16_t bytesPerPoll = 1;

void resetRuntime() {
    heap.clear();
    console.enabled = 1;
    tickCount = 0;
    handlerDepth = 0;
    bytesPerPoll = 1;
}

} // namespace resident
