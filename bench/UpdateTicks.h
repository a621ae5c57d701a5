// What the update benchmarks share: the tuner on the simulated machine's tick, selected and
// settled, and the ticks of one velocity update after another.
#pragma once

#include "bench/TunerTicks.h"
#include "pc/Machine.h"
#include "tsr/Resident.h"
#include "tsr/Tuner.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

namespace bench {

inline constexpr uint32_t updateTickLimit = 2000;

// Ticks until the tuner waits for a velocity, at most updateTickLimit; the ticks it took.
inline uint32_t runUntilWaiting(Tuner& tuner, pc::Machine& machine) {
    uint32_t t = 0;
    for (; t < updateTickLimit && tuner.currentState() != Tuner::Waiting; ++t) {
        machine.runTicks(1);
    }
    return t;
}

// What the receive dial shows, in Hz.
using Dial = std::function<uint32_t()>;

struct UpdateCount {
    uint64_t ticks = 0;     // from setVelocity until the tuner waits again
    uint64_t dialTicks = 0; // from setVelocity until the receive dial moves
};

// One update per iteration, the velocity changing sign each time, so that the dial moves in
// each; the ticks of all of them, or nothing with the benchmark stopped when one never ends.
inline UpdateCount updateTicks(benchmark::State& state, Tuner& tuner, pc::Machine& machine,
                               const Dial& dial) {
    UpdateCount count;
    double velocity = 1.5e-5;
    for (auto _ : state) {
        const uint32_t before = dial();
        tuner.setVelocity(velocity);
        velocity = -velocity;
        uint32_t moved = 0;
        uint32_t t = 0;
        const auto runTick = [&] {
            machine.runTicks(1);
            ++t;
            if (moved == 0 && dial() != before) {
                moved = t;
            }
        };
        while (t < updateTickLimit && tuner.currentState() != Tuner::Waiting) {
            runTick();
        }
        const uint32_t updateEnd = t;
        // A dial that moves only once the tuner's last bytes have left.
        while (t < updateTickLimit && moved == 0) {
            runTick();
        }
        if (updateEnd == updateTickLimit || moved == 0) {
            state.SkipWithError("the update did not end or the dial did not move");
            return {};
        }
        count.ticks += updateEnd;
        count.dialTicks += moved;
    }
    return count;
}

inline benchmark::Counter perUpdate(double value) {
    return benchmark::Counter(value, benchmark::Counter::kAvgIterations);
}

// "update/NAME" with one reply byte a poll, the pace the radios were timed for, and
// "update/NAME/fast" as with QVFAST=1: `run` takes the station and that count.
template <typename Station>
void registerBothWays(const char* name, void (*run)(benchmark::State&, const Station&, uint16_t),
                      const Station& station) {
    const std::string base = std::string("update/") + name;
    benchmark::RegisterBenchmark(base.c_str(), run, station, uint16_t{1});
    benchmark::RegisterBenchmark((base + "/fast").c_str(), run, station,
                                 resident::everyByteWaiting);
}

} // namespace bench
