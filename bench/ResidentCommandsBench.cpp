// The wall time of one quint command against a loaded tuner, from the start of the quint process
// to its end: `quint check` and `quint tune 1e-5`, 200 runs each, with the median reported. The
// tuner holds a satellite on null radios, so a velocity starts a whole update.
#include "BenchPrograms.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int runs = 200;

void command(benchmark::State& state, std::vector<std::string> arguments) {
    for (auto _ : state) {
        if (!bench::runQuint(arguments)) {
            state.SkipWithError("quint failed");
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path root = bench::stationDirectory();
    if (root.empty()) {
        return 1;
    }
    if (!bench::loadTuner(root, "satellite AO-91\nuplink 435.250 fm\ndownlink 145.960 fm\n",
                          "AO-91")) {
        bench::closeStation(root);
        return 1;
    }
    for (const auto& [name, arguments] :
         {std::pair{"quint check", std::vector<std::string>{"check"}},
          std::pair{"quint tune 1e-5", std::vector<std::string>{"tune", "1e-5"}}}) {
        benchmark::RegisterBenchmark(name, command, arguments)
            ->Iterations(1)
            ->Repetitions(runs)
            ->ReportAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::closeStation(root);
}
