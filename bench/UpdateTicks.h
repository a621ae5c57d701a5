// What the update benchmarks share: the tuner on the simulated machine's tick, selected and
// settled, and the ticks of one velocity update after another.
#pragma once

#include "bench/TunerTicks.h"
#include "pc/Machine.h"
#include "tsr/Resident.h"
#include "tsr/Tuner.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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

// One update per iteration, the velocity changing sign each time; the ticks of all of them, or
// 0 with the benchmark stopped when one never ends.
inline uint64_t updateTicks(benchmark::State& state, Tuner& tuner, pc::Machine& machine) {
    uint64_t ticks = 0;
    double velocity = 1.5e-5;
    for (auto _ : state) {
        tuner.setVelocity(velocity);
        velocity = -velocity;
        const uint32_t t = runUntilWaiting(tuner, machine);
        if (t == updateTickLimit) {
            state.SkipWithError("the update did not end");
            return 0;
        }
        ticks += t;
    }
    return ticks;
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
