// Verifying a large station file, next to the time the host needs just to read it (cat).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "config/ConfigChecker.h"
#include "pc/host/ScratchContext.h"

namespace {

// Makes the file large enough that a pass measures the per-section work rather than the fixed
// setup.
constexpr int sectionCount = 10000;

std::string generatedConfig() {
    std::string text = "; generated station\ncomport 1 9600 4 3f8\ncomport 2 19200 3 2f8\n"
                       "xcvr ft847 1\n";
    // The index goes into each name, SAT-0 to SAT-9999, so no two sections share one.
    for (int i = 0; i < sectionCount; ++i) {
        std::string name = "SAT-" + std::to_string(i);
        text += "satellite " + name +
                " B\n"
                "transponder 578.100 invert\n"
                "downlink 145.950 usb\n"
                "downlink2 435.795 cw\n"
                "rx2 ic910 2 60\n"
                "rxconverter2 0\n"
                "; section " +
                name + "\n\n";
    }
    return text;
}

// The library may call a benchmark function several times while it settles on an iteration count;
// the statics let both benchmarks reuse one file, written on the first call.
pc::host::ScratchContext& station() {
    static pc::host::ScratchContext context;
    static bool written = false;
    if (!written) {
        context.writeFile("quint.cfg", generatedConfig());
        written = true;
    }
    return context;
}

void verifyLargeFile(benchmark::State& state) {
    pc::host::ScratchContext& context = station();
    for (auto _ : state) {
        // A fresh checker in each pass keeps results of the previous one out; its construction is
        // therefore timed too.
        ConfigChecker checker;
        benchmark::DoNotOptimize(checker.verify());
    }
    // Read after the loop, so that fetching the size is not timed.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(context.readFile("quint.cfg")->size()));
}
BENCHMARK(verifyLargeFile)->Unit(benchmark::kMillisecond);

void catLargeFile(benchmark::State& state) {
    pc::host::ScratchContext& context = station();
    // Each pass also pays for starting a shell and cat.
    std::string command = "cat '" + context.path() + "/quint.cfg' >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cat failed");
            break;
        }
    }
}
BENCHMARK(catLargeFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
