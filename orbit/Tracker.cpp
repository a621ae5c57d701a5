#include "orbit/Tracker.h"

#include "api/ResidentInterface.h"
#include "config/ConfigParser.h"
#include "config/StandardOutput.h"
#include "orbit/OrbitDriver.h"
#include "orbit/RadioLatency.h"
#include "orbit/SatelliteLoader.h"
#include "orbit/UtcTime.h"
#include "pc/Interrupts.h"
#include "pc/Machine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace orbit {

namespace {

// 18 ticks serve as one second, as everywhere in the tuner.
constexpr uint32_t ticksPerLine = 18;
// How far ahead the wait for a rise looks.
constexpr double riseHorizon = 2.0 * 86400.0;
// The tuner is given the satellite this many seconds of real time before it rises: the select
// call and the radios' first settings (some seconds on a CI-V bus) are over by the first tick
// of the pass, so that its first velocity is fed on time.
constexpr double announceAheadSeconds = 10.0;
// While it waits for the rise, a line at most this often (seconds of real time, whatever the
// clock's rate): the tracker shows it is alive without filling the terminal.
constexpr double waitLineSeconds = 60.0;

const double tickSeconds =
    static_cast<double>(pc::Machine::tickPeriod) / static_cast<double>(pc::pitHz);

uint32_t tickCount = 0;

void countTick(pc::Registers&, std::span<const uint8_t>) {
    ++tickCount;
}

// The user timer tick for the duration of the pass.
class TickCounter {
public:
    TickCounter() : previous_(pc::machine().getVector(pc::Machine::userTickVector)) {
        tickCount = 0;
        pc::machine().setVector(pc::Machine::userTickVector, pc::Vector(countTick));
    }
    ~TickCounter() { pc::machine().setVector(pc::Machine::userTickVector, previous_); }
    TickCounter(const TickCounter&) = delete;
    TickCounter& operator=(const TickCounter&) = delete;

private:
    pc::Vector previous_;
};

class PassTracker {
public:
    PassTracker(const OrbitOptions& options, SatelliteSky& sky, const ModeConfig& mode)
        : options_(options), sky_(sky), downlink_(mode.mainPlanConfig.downlinkFrequency),
          lead_(options.leadGiven ? options.lead : leadSeconds(mode, stationLatencies())),
          api_(api::vectorNumber(api::apiInterruptNumber())) {}

    int run(StopRequested stopRequested);

private:
    enum class Phase { waiting, announced, tracking, over };

    double timeAt(uint32_t ticks) const {
        return options_.start + options_.clockRate * static_cast<double>(ticks) * tickSeconds;
    }
    bool announceRise(double now);
    bool skyFrom(double now, double realSeconds, SkyPosition& here, SkyPosition& later);
    bool waitForRise(uint32_t ticks);
    bool announceAhead(double now);
    bool step(uint32_t ticks);
    bool announce();
    bool feed(double velocity);
    bool switchTuning(uint8_t on);
    void printLive(double now, const LookAngles& look);
    void reportWait(uint32_t ticks, double now);
    int fail() {
        if (phase_ == Phase::announced || phase_ == Phase::tracking) {
            switchTuning(0);
        }
        return 1;
    }

    const OrbitOptions& options_;
    SatelliteSky& sky_;
    double downlink_;
    double lead_;
    uint8_t api_;
    Phase phase_ = Phase::waiting;
    uint32_t ticksTracked_ = 0;
    double rise_ = 0;
    uint32_t lastWaitLine_ = 0;
};

bool PassTracker::announceRise(double now) {
    PropagationError error = PropagationError::none;
    const std::optional<Pass> next =
        sky_.nextPass(now, now + riseHorizon, options_.minElevation, error);
    if (error != PropagationError::none) {
        reportPropagationError(sky_, now, error);
        return false;
    }
    if (!next) {
        printError("orbitdrv: " + sky_.elements().name + " does not rise above " +
                   std::to_string(options_.minElevation) + " degrees within two days");
        return false;
    }
    char line[200];
    std::snprintf(line, sizeof line, "%s %s %s at azimuth %.1f, culminates %s at %.1f degrees",
                  sky_.elements().name.c_str(), next->upAtStart ? "is up already at" : "rises",
                  formatUtc(next->rise).c_str(), next->riseAzimuth,
                  formatUtc(next->culmination).c_str(), next->maxElevation);
    printLine(line);
    rise_ = next->rise;
    char leadLine[80];
    std::snprintf(leadLine, sizeof leadLine, "lead %.3f s", lead_);
    printLine(leadLine);
    return true;
}

bool PassTracker::switchTuning(uint8_t on) {
    pc::Registers regs;
    regs.setAh(api::orbitSwitchFunction);
    regs.setAl(on);
    return orbit::callOrbit(regs);
}

bool PassTracker::announce() {
    const std::string& name = options_.quintName;
    pc::Registers regs;
    regs.setAh(api::orbitSelectFunction);
    if (!orbit::callOrbit(regs,
                          {reinterpret_cast<const uint8_t*>(name.c_str()), name.size() + 1})) {
        printError("orbitdrv: OrbitDRV is not loaded");
        return false;
    }
    pc::Registers status;
    status.setAh(api::statusFunction);
    if (!dos::callInterrupt(api_, status) || status.ax != 1) {
        printError("orbitdrv: the tuner did not select " + name);
        return false;
    }
    switchTuning(1);
    phase_ = Phase::announced;
    return true;
}

// The sky at `now` and `realSeconds` later; false after the message when either is not known.
bool PassTracker::skyFrom(double now, double realSeconds, SkyPosition& here, SkyPosition& later) {
    here = sky_.at(now);
    later = sky_.at(now + realSeconds * options_.clockRate);
    const PropagationError error = here.error != PropagationError::none ? here.error : later.error;
    if (error != PropagationError::none) {
        reportPropagationError(sky_, now, error);
        return false;
    }
    return true;
}

// A tick while waiting: the line a minute, and the announcement when it is due.
bool PassTracker::waitForRise(uint32_t ticks) {
    const double now = timeAt(ticks);
    reportWait(ticks, now);
    return announceAhead(now);
}

// While waiting: the announcement once the satellite is up now or `announceAheadSeconds` from
// now.
bool PassTracker::announceAhead(double now) {
    SkyPosition here;
    SkyPosition soon;
    if (!skyFrom(now, announceAheadSeconds, here, soon)) {
        return false;
    }
    const double elevation = std::fmax(here.look.elevation, soon.look.elevation);
    return elevation < options_.minElevation || announce();
}

bool PassTracker::feed(double velocity) {
    pc::Registers regs;
    regs.setAh(api::setVelocityFunction);
    uint8_t bytes[sizeof velocity];
    std::memcpy(bytes, &velocity, sizeof velocity);
    if (!dos::callInterrupt(api_, regs, bytes)) {
        printError("orbitdrv: the tuner is gone");
        return false;
    }
    return true;
}

// The line shows the sky at `now`; the velocity fed leads it.
void PassTracker::printLive(double now, const LookAngles& look) {
    const double velocity = velocityOf(look);
    char line[160];
    std::snprintf(line, sizeof line,
                  "%s az %5.1f el %4.1f range rate %+9.6f km/s doppler %+8.0f Hz",
                  formatUtc(now).c_str(), look.azimuth, look.elevation, look.rangeRate,
                  -velocity * downlink_);
    printLine(line);
}

void PassTracker::reportWait(uint32_t ticks, double now) {
    if (phase_ != Phase::waiting ||
        static_cast<double>(ticks - lastWaitLine_) * tickSeconds < waitLineSeconds) {
        return;
    }
    lastWaitLine_ = ticks;
    const auto left = static_cast<long>(std::ceil(std::max(0.0, rise_ - now)));
    char line[160];
    std::snprintf(line, sizeof line, "%s %s rises in %02ld:%02ld:%02ld", formatUtc(now).c_str(),
                  sky_.elements().name.c_str(), left / 3600, left / 60 % 60, left % 60);
    printLine(line);
}

// One timer tick: false when the pass cannot go on.
bool PassTracker::step(uint32_t ticks) {
    const double now = timeAt(ticks);
    // The radio hears the velocity `lead_` of real time later, when the clock has run on.
    SkyPosition here;
    SkyPosition ahead;
    if (!skyFrom(now, lead_, here, ahead)) {
        return false;
    }
    const bool up = here.look.elevation >= options_.minElevation;
    if (phase_ == Phase::announced && up) {
        phase_ = Phase::tracking;
    }
    if (phase_ != Phase::tracking) {
        return true; // announced, the rise to come
    }
    if (!up) {
        switchTuning(0);
        printLine(("loss of signal " + formatUtc(now)).c_str());
        phase_ = Phase::over;
        return true;
    }
    const double velocity = velocityOf(ahead.look);
    if (!feed(velocity)) {
        return false;
    }
    if (ticksTracked_++ % ticksPerLine == 0) {
        printLive(now, here.look);
    }
    return true;
}

int PassTracker::run(StopRequested stopRequested) {
    if (!announceRise(options_.start)) {
        return 1;
    }
    TickCounter counter;
    uint32_t seen = 0;
    while (phase_ != Phase::over) {
        pc::machine().idle();
        if (stopRequested && stopRequested()) {
            printError("orbitdrv: stopped");
            return fail();
        }
        if (tickCount == seen) {
            continue;
        }
        // The tick the clock is at: those that passed during a call to the tuner are not fed
        // late, one after the other.
        seen = tickCount;
        const bool stepped = phase_ == Phase::waiting ? waitForRise(seen) : step(seen);
        if (!stepped) {
            return fail();
        }
    }
    return 0;
}

} // namespace

int track(const OrbitOptions& options, StopRequested stopRequested) {
    std::optional<SatelliteSky> sky = loadSatellite(options);
    if (!sky || !notBeforeEpoch(*sky, options.start, "clock")) {
        return 1;
    }
    warnIfStale(*sky, options.start);
    ConfigParser parser;
    const ModeConfig* mode = parser.findModeConfig(options.quintName.c_str());
    if (!mode) {
        printError("orbitdrv: quint.cfg has no usable section for " + options.quintName +
                   " (quint verify tells more)");
        return 1;
    }
    const ModeConfig section = *mode;
    return PassTracker(options, *sky, section).run(stopRequested);
}

} // namespace orbit
