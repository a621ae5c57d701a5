// Simulated satellite stations through an 86-degree ISS pass at 437.8 MHz, in virtual time: a
// TS-2000, an FT-847 and an IC-910, each as the station's transceiver in satellite mode, a
// velocity fed on every tick as orbitdrv track feeds it, once without and once with the lead for
// the radio's update, at one reply byte a tick and as with QVFAST=1. At every tick the receive
// dial is set against the ideal Doppler-corrected frequency; the counters are the worst and the
// RMS difference, in Hz, next to half the radio's step, and the mean, which a centred lead keeps
// near zero. With gnuplot installed it also draws the error of each station at each pace into
// iss-pass.png, beside its data and script, in the build directory or the one given with
// --plot_dir=DIR.
#include "bench/TunerTicks.h"
#include "config/ModeConfig.h"
#include "elements/TwoLineElements.h"
#include "orbit/RadioLatency.h"
#include "orbit/SatelliteSky.h"
#include "orbit/UtcTime.h"
#include "pc/Machine.h"
#include "radio/IcomLink.h"
#include "radio/Ts2000Radio.h"
#include "radio/YaesuCat.h"
#include "sim/CivBus.h"
#include "sim/Ft847Simulator.h"
#include "sim/Ic821Simulator.h"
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
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

constexpr double downlink = 437.8e6;
constexpr double uplink = 145.99e6;
constexpr uint8_t icomAddress = 0x60;
const double tickSeconds =
    static_cast<double>(pc::Machine::tickPeriod) / static_cast<double>(pc::pitHz);

// The example set's ISS, seen from the Belgian coast as it passes almost overhead.
constexpr std::string_view issLine1 =
    "1 25544U 98067A   26355.50000000  .00012000  00000-0  21500-3 0  9990";
constexpr std::string_view issLine2 =
    "2 25544  51.6390 112.4500 0006120  75.3000 284.8800 15.50123456590122";
const orbit::Station station{51.56, 3.0, 20.0};

// A simulated radio on COM1, as far as the pass looks at it: the frequency it hears on.
class SimulatedRadio {
public:
    virtual ~SimulatedRadio() = default;
    virtual double receiveHz() const = 0;
};

// A radio of its own on the line, at its own speed.
template <typename S> class SerialRadio : public SimulatedRadio {
public:
    using Dial = double (*)(const S&);
    SerialRadio(pc::Machine& machine, uint32_t baud, Dial dial)
        : radio_([this](std::string_view reply) { connection_.line().send(reply); }),
          connection_(machine, 1, pc::LineSettings::of(baud, 0x07),
                      [this](uint8_t b) { radio_.receive(b); }),
          dial_(dial) {}
    double receiveHz() const override { return dial_(radio_); }

private:
    S radio_;
    sim::SerialConnection connection_;
    Dial dial_;
};

// An IC-910 on its CI-V bus: it hears on the band that sits on 70 cm.
class Ic910Radio : public SimulatedRadio {
public:
    explicit Ic910Radio(pc::Machine& machine)
        : bus_([this](std::string_view bytes) { connection_.line().send(bytes); }),
          connection_(machine, 1, pc::LineSettings::of(civ::defaultBaud, 0x07),
                      [this](uint8_t b) { bus_.receive(b); }),
          radio_(bus_, icomAddress) {}
    double receiveHz() const override { return radio_.bandOn(static_cast<uint32_t>(downlink)).hz; }

private:
    sim::CivBus bus_;
    sim::SerialConnection connection_;
    sim::Ic821Simulator radio_;
};

struct PassStation {
    const char* name;
    const char* title;
    uint16_t type;
    double dialStep; // the radio's resolution in the station's mode
    std::unique_ptr<SimulatedRadio> (*attach)(pc::Machine&);
};

const PassStation stations[] = {
    {"ts2000", "TS-2000", radioTs2000, 10.0,
     [](pc::Machine& machine) -> std::unique_ptr<SimulatedRadio> {
         return std::make_unique<SerialRadio<sim::Ts2000Simulator>>(
             machine, Ts2000Radio::defaultBaud,
             [](const sim::Ts2000Simulator& radio) { return double(radio.dial().a.hz); });
     }},
    {"ft847", "FT-847", radioFt847, 10.0,
     [](pc::Machine& machine) -> std::unique_ptr<SimulatedRadio> {
         return std::make_unique<SerialRadio<sim::Ft847Simulator>>(
             machine, yaesu::defaultBaud,
             [](const sim::Ft847Simulator& radio) { return double(radio.panel().satelliteRx.hz); });
     }},
    {"ic910", "IC-910", radioIc910, 10.0,
     [](pc::Machine& machine) -> std::unique_ptr<SimulatedRadio> {
         return std::make_unique<Ic910Radio>(machine);
     }},
};

// The radio as the station's transceiver, in satellite mode.
ModeConfig stationOf(const PassStation& passStation) {
    ModeConfig mode{};
    mode.mainPlanConfig = {planUplink, downlink, uplink, modeUsb, modeUsb};
    mode.rx.type = passStation.type;
    mode.rx.xcvr = 1;
    mode.rx.port = 1;
    mode.rx.address = icomAddress;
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
    double worst = 0;
    double rms = 0;
    double mean = 0; // dial less ideal
};

PassResult runPass(const PassStation& passStation, double leadSeconds, uint16_t bytesPerPoll,
                   benchmark::State& state) {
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
    const std::unique_ptr<SimulatedRadio> radio = passStation.attach(machine);
    Tuner tuner;
    bench::ticking = &tuner;
    if (!tuner.selectMode(stationOf(passStation))) {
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
        result.samples.push_back({heard - pass->rise, downlink * (1.0 - v), radio->receiveHz()});
    }
    tuner.halt();
    bench::ticking = nullptr;
    return result;
}

// The first seconds set the dial from its start; the difference counts from the first update.
constexpr double settleSeconds = 2.0;

void measure(PassResult& pass) {
    double sum = 0;
    double sumSquares = 0;
    size_t counted = 0;
    for (const Sample& s : pass.samples) {
        if (s.seconds < settleSeconds) {
            continue;
        }
        const double difference = s.dial - s.ideal;
        pass.worst = std::fmax(pass.worst, std::fabs(difference));
        sum += difference;
        sumSquares += difference * difference;
        ++counted;
    }
    if (counted != 0) {
        pass.mean = sum / static_cast<double>(counted);
        pass.rms = std::sqrt(sumSquares / static_cast<double>(counted));
    }
}

// Each run by station, pace (fast) and lead, for the plot.
std::map<std::tuple<const PassStation*, bool, bool>, PassResult> plotted;

struct PassRun {
    const PassStation* station;
    bool fast; // as with QVFAST=1, every reply byte waiting taken in one poll
    bool compensated;
};

void pass(benchmark::State& state, const PassRun& run) {
    const std::span<const orbit::RadioLatency> latencies =
        run.fast ? std::span<const orbit::RadioLatency>(orbit::fastLineLatencies)
                 : std::span<const orbit::RadioLatency>(orbit::radioLatencies);
    const double lead =
        run.compensated ? orbit::leadSeconds(stationOf(*run.station), latencies) : 0.0;
    PassResult result;
    for (auto _ : state) {
        result =
            runPass(*run.station, lead, run.fast ? resident::everyByteWaiting : uint16_t{1}, state);
    }
    resident::bytesPerPoll = 1;
    measure(result);
    state.counters["leadS"] = lead;
    state.counters["worstHz"] = result.worst;
    state.counters["rmsHz"] = result.rms;
    state.counters["meanHz"] = result.mean;
    state.counters["halfStepHz"] = run.station->dialStep / 2.0;
    state.counters["maxElevation"] = result.maxElevation;
    plotted[{run.station, run.fast, run.compensated}] = std::move(result);
}

const bool registered = [] {
    for (const PassStation& s : stations) {
        for (const bool fast : {false, true}) {
            for (const bool compensated : {false, true}) {
                const std::string name = std::string("pass/") + s.name + (fast ? "/fast" : "") +
                                         (compensated ? "/withLead" : "/withoutLead");
                benchmark::RegisterBenchmark(name.c_str(), pass, PassRun{&s, fast, compensated})
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}();

const char* paceTitle(bool fast) {
    return fast ? "QVFAST=1" : "one reply byte a tick";
}

// The data of one panel: seconds since the rise, the error without and with the lead.
std::string writePanelData(const PassStation& s, bool fast) {
    const std::string file = std::string("iss-pass-") + s.name + (fast ? "-fast" : "") + ".dat";
    const PassResult& without = plotted.at({&s, fast, false});
    const PassResult& with = plotted.at({&s, fast, true});
    std::ofstream data(file);
    for (size_t i = 0; i < without.samples.size() && i < with.samples.size(); ++i) {
        const Sample& a = without.samples[i];
        const Sample& b = with.samples[i];
        if (a.seconds >= settleSeconds) {
            data << a.seconds << ' ' << (a.dial - a.ideal) << ' ' << (b.dial - b.ideal) << '\n';
        }
    }
    return file;
}

std::string legend(const char* what, const PassResult& result) {
    char text[80];
    std::snprintf(text, sizeof text, "%s: worst %.0f Hz, RMS %.1f Hz", what, result.worst,
                  result.rms);
    return text;
}

// One panel: the error of both runs of a station at a pace, inside its half-step band.
void writePanel(std::ofstream& script, const PassStation& s, bool fast) {
    const std::string data = writePanelData(s, fast);
    const double half = s.dialStep / 2.0;
    script << "set title '" << s.title << ", " << paceTitle(fast) << "'\n"
           << "plot " << -half << " with filledcurves y1=" << half
           << " fillcolor rgb '#dddddd' title '+/- half a step (" << half << " Hz)', '" << data
           << "' using 1:2 with lines lc rgb '#c03030' title '"
           << legend("no lead", plotted.at({&s, fast, false}))
           << "', '' using 1:3 with lines lc rgb "
           << "'#2050c0' title '" << legend("with lead", plotted.at({&s, fast, true})) << "'\n";
}

// The passes drawn in `dir` when gnuplot is there; without it the benchmark only says so.
void plot(const std::filesystem::path& dir) {
    if (plotted.size() != std::size(stations) * 4) {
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
    std::ofstream script("iss-pass.gp");
    script << "set terminal png size 1600,1400\n"
              "set output 'iss-pass.png'\n"
              "set multiplot layout "
           << std::size(stations)
           << ",2 title 'ISS pass at 437.8 MHz: receive dial - ideal Doppler'\n"
              "set xlabel 'seconds since rise'\n"
              "set ylabel 'Hz'\n"
              "set key top left box opaque\n"
              "set grid\n";
    for (const PassStation& s : stations) {
        for (const bool fast : {false, true}) {
            writePanel(script, s, fast);
        }
    }
    script << "unset multiplot\n";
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
