// The tuner on the simulated machine's user timer tick, as the resident program runs it: each
// tick counts, then the tuner that is ticking (if any) takes its turn; on the fast line it also
// goes on when a serial interrupt takes bytes in.
#pragma once

#include "pc/Registers.h"
#include "radio/PortSlots.h"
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

inline void onBytes() {
    if (ticking) {
        ticking->bytesArrived();
    }
}

inline const bool bytesHooked = (bytesArrived = onBytes, true);

} // namespace bench
