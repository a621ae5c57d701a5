// A simulated satellite station through an 86-degree ISS pass at 437.8 MHz, in virtual time: the
// TS-2000 as the receiver, a velocity fed on every tick as orbitdrv track feeds it, once without
// and once with the lead for the radio's update delay. At every tick the receive dial is set
// against the ideal Doppler-corrected frequency; the counters are the worst and the RMS
// difference, in Hz, next to half the radio's step. With gnuplot installed it also draws the
// pass (ideal and dial over time, and the error) into iss-pass.png, beside its data and script,
// in the build directory or the one given with --plot_dir=DIR.
#include "bench/TunerTicks.h"
#include "config/ModeConfig.h"
#include "orbit/RadioLatency.h"
#include "orbit/SatelliteSky.h"
#include "elements/TwoLineElements.h"
#include "orbit/UtcTime.h"
#include "pc/Machine.h"
#include "radio/Ts2000Radio.h"
#include "sim/SerialConnection.h"
#include "sim/Ts2000Simulator.h"
#include "tsr/Resident.h"
#include "tsr/Tuner.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double downlink = 437.8e6;
constexpr double uplink = 145.99e6;
constexpr double dialStep = 10.0; // the TS-2000's resolution
const double tickSeconds =
    static_cast<double>(pc::Machine::tickPeriod) / static_cast<double>(pc::pitHz);

// The example set's ISS, seen from the Belgian coast as it passes almost overhead.
constexpr std::string_view issLine1 =
    "1 25544U 98067A   26355.50000000  .00012000  00000-0  21500-3 0  9990";
constexpr std::string_view issLine2 =
    "2 25544  51.6390 112.4500 0006120  75.3000 284.8800 15.50123456590122";
const orbit::Station station{51.56, 3.0, 20.0};

ModeConfig fmStation() {
    ModeConfig mode{};
    mode.mainPlanConfig = {planUplink, downlink, uplink, modeFm, modeFm};
    mode.rx.type = radioTs2000;
    mode.rx.xcvr = 1;
    mode.rx.port = 1;
    return mode;
}

struct Sample {
    double seconds; // since the rise
    double ideal;
    double dial;
};

struct PassResult {
    std::vector<Sample> samples;
    double maxElevation = 0;
};

PassResult runPass(double leadSeconds, uint16_t bytesPerPoll, benchmark::State& state) {
    PassResult result;
    orbit::TwoLineElements elements;
    orbit::parseElements(issLine1, issLine2, elements);
    orbit::SatelliteSky sky(elements, station, 0.0);
    orbit::PropagationError error;
    double from = 0;
    orbit::parseUtc("2026-12-22T06:40:00Z", from);
    const auto pass = sky.nextPass(from, from + 3600.0, 0.0, error);
    if (!pass) {
        state.SkipWithError("no pass");
        return result;
    }
    result.maxElevation = pass->maxElevation;

    resident::reset();
    resident::bytesPerPoll = bytesPerPoll;
    pc::Machine machine;
    pc::MachineScope scope(machine);
    machine.setVector(pc::Machine::userTickVector, pc::Vector(bench::onTick));
    sim::SerialConnection* wire = nullptr;
    sim::Ts2000Simulator radio([&](std::string_view reply) { wire->line().send(reply); });
    sim::SerialConnection connection(machine, 1,
                                     pc::LineSettings::of(Ts2000Radio::defaultBaud, 0x07),
                                     [&](uint8_t b) { radio.receive(b); });
    wire = &connection;
    Tuner tuner;
    bench::ticking = &tuner;
    if (!tuner.selectMode(fmStation())) {
        state.SkipWithError("the radio was not taken");
        return result;
    }
    for (int t = 0; t < 1000 && tuner.currentState() != Tuner::Waiting; ++t) {
        machine.runTicks(1);
    }
    for (uint32_t tick = 0;; ++tick) {
        const double now = pass->rise + tick * tickSeconds;
        if (now > pass->set) {
            break;
        }
        const orbit::SkyPosition ahead = sky.at(now + leadSeconds);
        tuner.setVelocity(orbit::velocityOf(ahead.look));
        machine.runTicks(1);
        const double heard = now + tickSeconds;
        const double v = orbit::velocityOf(sky.at(heard).look);
        result.samples.push_back(
            {heard - pass->rise, downlink * (1.0 - v), static_cast<double>(radio.dial().a.hz)});
    }
    tuner.halt();
    bench::ticking = nullptr;
    return result;
}

// The first seconds set the dial from its start; the difference counts from the first update.
constexpr double settleSeconds = 2.0;

void report(benchmark::State& state, const PassResult& pass) {
    double worst = 0;
    double sumSquares = 0;
    size_t counted = 0;
    for (const Sample& s : pass.samples) {
        if (s.seconds < settleSeconds) {
            continue;
        }
        const double difference = std::fabs(s.dial - s.ideal);
        worst = std::fmax(worst, difference);
        sumSquares += difference * difference;
        ++counted;
    }
    state.counters["worstHz"] = worst;
    state.counters["rmsHz"] = counted ? std::sqrt(sumSquares / static_cast<double>(counted)) : 0;
    state.counters["halfStepHz"] = dialStep / 2.0;
    state.counters["maxElevation"] = pass.maxElevation;
}

std::vector<PassResult> plotted(2);

// `fast`: as with QVFAST=1, every reply byte waiting taken in one poll.
void pass(benchmark::State& state, bool compensated, bool fast) {
    const std::span<const orbit::RadioLatency> latencies =
        fast ? std::span<const orbit::RadioLatency>(orbit::fastLineLatencies)
             : std::span<const orbit::RadioLatency>(orbit::radioLatencies);
    const double lead = compensated ? orbit::leadSeconds(fmStation(), latencies) : 0.0;
    PassResult result;
    for (auto _ : state) {
        result = runPass(lead, fast ? resident::everyByteWaiting : uint16_t{1}, state);
    }
    resident::bytesPerPoll = 1;
    state.counters["leadS"] = lead;
    report(state, result);
    if (!fast) {
        plotted[compensated ? 1 : 0] = std::move(result);
    }
}

BENCHMARK_CAPTURE(pass, ts2000WithoutLead, false, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pass, ts2000WithLead, true, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pass, ts2000FastWithoutLead, false, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pass, ts2000FastWithLead, true, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The pass drawn in `dir` when gnuplot is there; without it the benchmark only says so.
void plot(const std::filesystem::path& dir) {
    if (plotted[0].samples.empty() || plotted[1].samples.empty()) {
        return;
    }
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
        std::printf("gnuplot not found: no plot of the pass\n");
        return;
    }
    // The script names its data and its picture bare, so gnuplot runs where they lie.
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::filesystem::current_path(dir, error);
    if (error) {
        std::printf("cannot write into %s: no plot of the pass\n", dir.c_str());
        return;
    }
    {
        std::ofstream data("iss-pass.dat");
        for (size_t i = 0; i < plotted[0].samples.size() && i < plotted[1].samples.size(); ++i) {
            const Sample& without = plotted[0].samples[i];
            const Sample& with = plotted[1].samples[i];
            if (without.seconds < settleSeconds) {
                continue;
            }
            data << without.seconds << ' ' << (without.ideal - downlink) << ' '
                 << (without.dial - downlink) << ' ' << (with.dial - downlink) << ' '
                 << (without.dial - without.ideal) << ' ' << (with.dial - with.ideal) << '\n';
        }
    }
    std::ofstream script("iss-pass.gp");
    script << "set terminal png size 1200,900\n"
              "set output 'iss-pass.png'\n"
              "set multiplot layout 2,1 title 'ISS pass at 437.8 MHz, TS-2000'\n"
              "set xlabel 'seconds since rise'\n"
              "set ylabel 'Hz from 437.8 MHz'\n"
              "plot 'iss-pass.dat' using 1:2 with lines title 'ideal', "
              "'' using 1:3 with steps title 'dial, no lead', "
              "'' using 1:4 with steps title 'dial, with lead'\n"
              "set ylabel 'dial - ideal, Hz'\n"
              "plot 'iss-pass.dat' using 1:5 with lines title 'no lead', "
              "'' using 1:6 with lines title 'with lead'\n"
              "unset multiplot\n";
    script.close();
    if (std::system("gnuplot iss-pass.gp") == 0) {
        std::printf("plot of the pass: %s\n", (dir / "iss-pass.png").c_str());
    } else {
        std::printf("gnuplot failed: no plot of the pass\n");
    }
}

// Takes --plot_dir=DIR out of the arguments the benchmark library left; the build directory
// without it.
std::filesystem::path plotDirectory(int& argc, char** argv) {
    constexpr std::string_view flag = "--plot_dir=";
    std::filesystem::path dir = QUINT_BUILD_DIR;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with(flag)) {
            dir = argument.substr(flag.size());
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return dir;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::filesystem::path dir = plotDirectory(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plot(dir);
    return 0;
}
