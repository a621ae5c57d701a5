// The resident program's globals, in one place: the runtime its drivers share, and its tuner.
// Tests reset them between cases.
#pragma once

#include "resident/Runtime.h"
#include "tsr/Tuner.h"

namespace resident {

extern Tuner tuner;

// Back to the state at start: the tuner halted, the keyboard's tuning totals cleared, and the
// runtime reset.
void reset();

} // namespace resident
