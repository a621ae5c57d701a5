#include "tsr/Resident.h"

#include "radio/KeyboardTuning.h"

namespace resident {

// The heap it allocates from is constant-initialized, so it outlives the tuner, whose destruction
// halts it.
Tuner tuner;

void reset() {
    tuner.halt();
    KeyboardTuning::resetShared();
    resetRuntime();
}

} // namespace resident
