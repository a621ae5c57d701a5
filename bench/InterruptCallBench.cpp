// The time of one interrupt call between two programs on the host: this process calls a
// resident owner's vector with a name and a double, 10,000 times, and reports the median and
// the 99th percentile of the single calls.
#include "pc/Interrupts.h"
#include "pc/Machine.h"
#include "pc/Process.h"
#include "pc/host/HostBackend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint8_t api = 0x64;

void interruptCallBetweenPrograms(benchmark::State& state) {
    char pattern[] = "/tmp/quint-bench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    ::setenv("QUINT_RUNTIME_DIR", dir.c_str(), 1);
    pc::Machine machine(std::make_unique<pc::host::HostBackend>(dir));
    pc::MachineScope scope(machine);
    const std::string owner = std::string(QUINT_BIN_DIR) + "/pc_owner";
    const char* args[] = {"64", "RadioDRV"};
    // The high byte 03h means the program ended but stayed resident; the low byte is its exit
    // code, 0.
    if (!dos::execute(owner.c_str(), args).ok || dos::returnCode() != 0x0300) {
        state.SkipWithError("the owner program did not stay resident");
        return;
    }
    pc::Registers pidRegs;
    pidRegs.setAh(0x05);
    dos::callInterrupt(api, pidRegs);
    // The process id comes back in two halves, the low 16 bits in AX: 70000 arrives as DX = 1, AX
    // = 1170h.
    const pid_t pid = static_cast<pid_t>(pidRegs.ax | pidRegs.dx << 16);

    // The name with its terminating zero takes 6 bytes and the double follows at once, unaligned:
    // 14 bytes in all.
    std::vector<uint8_t> data{'A', 'O', '-', '0', '7', 0};
    const double v = 1.5e-5;
    data.insert(data.end(), reinterpret_cast<const uint8_t*>(&v),
                reinterpret_cast<const uint8_t*>(&v) + sizeof(v));
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        pc::Registers regs;
        regs.setAh(0x01);
        // The registers are filled before the clock starts and the sample is stored after it
        // stops, so only the call itself is timed.
        const auto start = std::chrono::steady_clock::now();
        const bool ok = dos::callInterrupt(api, regs, data);
        const auto end = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError("a call failed");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(micros.begin(), micros.end());
    // A failure of the very first call leaves no samples to index. With all 10,000 the sorted
    // entries 5000 and 9900 are reported.
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    }
    ::kill(pid, SIGTERM);
    // The directory is removed only once the owner's vector reads null, or after five seconds if
    // it never does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!dos::getVector(api).isNull() && std::chrono::steady_clock::now() < deadline) {
        ::usleep(1000);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// The fixed count makes the library run the function once, instead of repeating it with growing
// counts and starting an owner each time.
BENCHMARK(interruptCallBetweenPrograms)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
