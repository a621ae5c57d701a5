// The tuner's serial rate while callers' consoles are full pipes. A TS-2000 (quintsim) on a
// pseudo-terminal, a velocity every 100 ms by `quint tune`, and what the tuner sends the radio in
// 6 s, read from its wire trace: once undisturbed, once with 30 `quint debug` in those 6 s whose
// standard output is a pipe that nobody reads and that is full. A call holds the tuner's ticks
// while it is served, so a dump that waited for room would cost the tuner its rate.
// Five rounds of both; the last line gives the writes per second of all rounds together.
#include "BenchPrograms.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto phase = std::chrono::seconds(6);
constexpr int debugCalls = 30;
constexpr auto velocityPeriod = std::chrono::milliseconds(100);
constexpr int rounds = 5;

// What the tuner has sent so far, from its trace: bytes, and bursts (the bytes of one tick go
// out in one write; a burst longer than a line goes on in lines of the same tick).
struct Sent {
    long bytes = 0;
    long bursts = 0;
};

Sent sentSoFar(const fs::path& trace) {
    std::ifstream file(trace);
    Sent sent;
    std::string line;
    std::string lastFullTick; // the tick of the last line that a burst may go on after
    while (std::getline(file, line) && !file.eof()) {
        std::istringstream fields(line);
        std::string tick, port, direction;
        if (!(fields >> tick >> port >> direction) || direction != ">") {
            lastFullTick.clear();
            continue;
        }
        long bytes = 0;
        for (std::string hex; fields >> hex && hex.front() != '|';) {
            ++bytes;
        }
        sent.bytes += bytes;
        sent.bursts += tick == lastFullTick ? 0 : 1;
        lastFullTick = bytes == 16 ? tick : "";
    }
    return sent;
}

// A pipe whose write end takes nothing more, as a caller's console nobody reads.
struct FullPipe {
    int fds[2] = {-1, -1};
    FullPipe() {
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const char fill[512] = {};
        while (::write(fds[1], fill, sizeof fill) > 0) {
        }
        ::fcntl(fds[1], F_SETFL, 0); // the caller's console blocks as usual
    }
    ~FullPipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;
};

// Each velocity moves the dials by some 40 Hz: every update the tuner runs sends both of them.
std::string nextVelocity() {
    static int n = 0;
    n = (n + 1) % 200;
    char text[32];
    std::snprintf(text, sizeof text, "%.1e", (n - 100) * 1e-7);
    return text;
}

fs::path tracePath;

// Writes and seconds of every phase so far, undisturbed and disturbed.
struct Total {
    long writes = 0;
    double seconds = 0;
    double rate() const { return seconds > 0 ? static_cast<double>(writes) / seconds : 0; }
};
Total totals[2];

// One phase: velocities every 100 ms, and `calls` debug calls into a full pipe spread over it.
// The tuner's bytes and writes per second go into the counters; bytes are the finer measure,
// as there are some 40 of them to a write.
void serialRate(benchmark::State& state, int calls) {
    for (auto _ : state) {
        FullPipe console;
        std::atomic<bool> failed = false;
        const Sent before = sentSoFar(tracePath);
        const auto start = Clock::now();
        std::thread debugging([&] {
            for (int call = 0; call < calls; ++call) {
                std::this_thread::sleep_until(start + phase * call / calls);
                failed = failed || !bench::runQuint({"debug"}, console.fds[1]);
            }
        });
        for (int n = 1; Clock::now() < start + phase; ++n) {
            failed = failed || !bench::runQuint({"tune", nextVelocity()});
            std::this_thread::sleep_until(start + velocityPeriod * n);
        }
        debugging.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const Sent after = sentSoFar(tracePath);
        if (failed) {
            state.SkipWithError("quint failed");
            return;
        }
        const long writes = after.bursts - before.bursts;
        state.counters["writes/s"] = static_cast<double>(writes) / seconds;
        state.counters["bytes/s"] = static_cast<double>(after.bytes - before.bytes) / seconds;
        Total& total = totals[calls == 0 ? 0 : 1];
        total.writes += writes;
        total.seconds += seconds;
    }
}

// quintsim's link, once it is there; its controls stay open on `controls` while it runs.
pid_t startRadio(const fs::path& link, int& controls) {
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = bench::spawn("quintsim", {"ts2000", link.string()}, in[0]);
    ::close(in[0]);
    controls = in[1];
    for (int tries = 0; tries < 200 && !fs::is_symlink(link); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::is_symlink(link) ? pid : -1;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path root = bench::stationDirectory();
    if (root.empty()) {
        return 1;
    }
    tracePath = root / "trace";
    ::setenv("QVCOM1", (root / "radio").c_str(), 1);
    ::setenv("QVTRACE", tracePath.c_str(), 1);
    ::unsetenv("QVFAST");
    int controls = -1;
    const pid_t radio = startRadio(root / "radio", controls);
    const bool ready = radio > 0 && bench::loadTuner(root,
                                                     "satellite RS-44 SAT\n"
                                                     "transponder 581.605 invert\n"
                                                     "downlink 435.640 usb\n"
                                                     "xcvr ts2000 1\n",
                                                     "RS-44");
    if (ready) {
        // A phase holds some 20 writes, so one more or less at its ends is 5%: the phases take
        // turns, and the figure is that of all of them.
        for (int round = 1; round <= rounds; ++round) {
            const std::string suffix = "/round:" + std::to_string(round);
            benchmark::RegisterBenchmark(("tuner undisturbed" + suffix).c_str(), serialRate, 0)
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kSecond);
            benchmark::RegisterBenchmark(
                ("tuner with 30 debug calls into a full pipe" + suffix).c_str(), serialRate,
                debugCalls)
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kSecond);
        }
        benchmark::RunSpecifiedBenchmarks();
        std::printf("serial writes per second: %.2f undisturbed, %.2f with 30 debug calls into a "
                    "full pipe in 6 s: %.0f%% of undisturbed\n",
                    totals[0].rate(), totals[1].rate(),
                    totals[0].rate() > 0 ? 100 * totals[1].rate() / totals[0].rate() : 0.0);
    } else {
        std::fputs("FullConsoleBench: the station did not start\n", stderr);
    }
    benchmark::Shutdown();
    bench::closeStation(root); // the tuner and the radio
    ::close(controls);
    return ready ? 0 : 1;
}
