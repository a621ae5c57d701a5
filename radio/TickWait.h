// Waiting a number of resident ticks by idling until the timer has counted them: only where
// ticks advance, that is in a driver's constructor or destructor.
#pragma once

#include "pc/Cpu.h"
#include "resident/Runtime.h"

#include <cstdint>

inline void waitTicks(uint32_t ticks) {
    const uint32_t until = resident::tickCount + ticks;
    while (resident::tickCount < until) {
        pc::idle();
    }
}
