// A program on the host may sleep through the timer ticks in which it would show nothing outside
// (it says how many through its machine's tick policy). This keeps the count of the timer's ticks
// taken, tells which tick the program must be awake for, and how many of the ticks owed at a wake
// are delivered: all of them, in order, unless the program stood still far longer than it slept.
#pragma once

#include <cstdint>

namespace pc {

class TickSleep {
public:
    // Ticks owed beyond those slept through are a loaded host's; after more than this the
    // program was suspended, and the ticks owed are skipped.
    static constexpr uint64_t maxLateTicks = 3 * 18;
    // The longest sleep: a program with nothing to do still takes its ticks once a minute.
    static constexpr uint64_t longestSleep = 60 * 18;

    // The timer's tick (counted from its start) that must come on time when the program is
    // quiet for the `quiet` ticks after the last one taken.
    uint64_t wakeTick(uint32_t quiet) const;
    // The program sleeps until `wakeTick(quiet)`.
    void sleep(uint32_t quiet);
    // The timer counted `expirations` more ticks: how many of them to deliver now.
    uint64_t take(uint64_t expirations);

    uint64_t ticksTaken() const { return taken_; }

private:
    static uint64_t ticksSlept(uint32_t quiet);

    uint64_t taken_ = 0;
    uint64_t slept_ = 0; // since the last take
};

} // namespace pc
