// Host CPU time of one timer tick of the tuner with three null radios: a tick that only polls
// while waiting for a velocity, and a tick that runs a whole update.
#include "tsr/Resident.h"
#include "tsr/Tuner.h"

#include <benchmark/benchmark.h>

namespace {

ModeConfig nullRadioMode() {
    ModeConfig mode{};
    mode.mainPlanConfig = {planInvertingTransponder, 145.9e6, 581.8e6, modeUsb, 0};
    mode.secondPlanConfig = {planInvertingTransponder, 0, 581.8e6, 0, 0};
    return mode;
}

void selectNullRadios(Tuner& tuner) {
    resident::reset();
    tuner.selectMode(nullRadioMode());
    tuner.tick();
}

void waitingTick(benchmark::State& state) {
    Tuner tuner;
    selectNullRadios(tuner);
    for (auto _ : state) {
        tuner.tick();
    }
}
BENCHMARK(waitingTick);

void updateTick(benchmark::State& state) {
    Tuner tuner;
    selectNullRadios(tuner);
    double velocity = 0.00001;
    for (auto _ : state) {
        tuner.setVelocity(velocity);
        tuner.tick();
        velocity = -velocity;
    }
    if (tuner.currentState() != Tuner::Waiting) {
        state.SkipWithError("the update did not complete within its tick");
    }
}
BENCHMARK(updateTick);

} // namespace

BENCHMARK_MAIN();
