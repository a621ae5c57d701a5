#include "pc/TickSleep.h"

#include <algorithm>

namespace pc {

uint64_t TickSleep::ticksSlept(uint32_t quiet) {
    return std::min<uint64_t>(quiet, longestSleep - 1);
}

uint64_t TickSleep::wakeTick(uint32_t quiet) const {
    return taken_ + ticksSlept(quiet) + 1;
}

void TickSleep::sleep(uint32_t quiet) {
    slept_ = std::max(slept_, ticksSlept(quiet));
}

// A loaded host runs a tick late now and then: the owed ticks are delivered, so the tuner's
// time-outs keep their length. After a suspension (the laptop slept, the process was stopped)
// the owed ticks are seconds of them; replaying that burst would fire every radio command and
// time-out at once, so they are skipped and the clock goes on from now.
uint64_t TickSleep::take(uint64_t expirations) {
    taken_ += expirations;
    const uint64_t lateLimit = slept_ + maxLateTicks;
    slept_ = 0;
    return expirations > lateLimit ? 1 : expirations;
}

} // namespace pc
