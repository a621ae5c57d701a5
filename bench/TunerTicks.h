// The tuner on the simulated machine's user timer tick, as the resident program runs it: each
// tick counts, then the tuner that is ticking (if any) takes its turn.
#pragma once

#include "pc/Registers.h"
#include "tsr/Resident.h"
#include "tsr/Tuner.h"

#include <cstdint>
#include <span>

namespace bench {

inline Tuner* ticking = nullptr;

inline void onTick(pc::Registers&, std::span<const uint8_t>) {
    ++resident::tickCount;
    if (ticking) {
        ticking->tick();
    }
}

} // namespace bench
