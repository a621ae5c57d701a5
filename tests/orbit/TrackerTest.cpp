// orbitdrv track in virtual time, against recording stand-ins for the orbit driver (63h) and the
// radio API (64h): the announcement, a velocity on every tick of the pass led by the lead, and
// tuning switched off at loss of signal or when the tracker is stopped.
#include "orbit/OrbitCommand.h"

#include "api/ResidentInterface.h"
#include "elements/TwoLineElements.h"
#include "orbit/SatelliteSky.h"
#include "orbit/UtcTime.h"
#include "pc/Machine.h"
#include "pc/host/ScratchContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string exampleElements() {
    std::ifstream in(std::string(QUINT_SOURCE_DIR) + "/examples/amateur.tle");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr double speedOfLight = 299792458.0;
const double tickSeconds = 65536.0 / 1193182.0;

orbit::TwoLineElements issElements() {
    orbit::TwoLineElements elements;
    orbit::findElements(exampleElements(), "ISS (ZARYA)", elements);
    return elements;
}

// The ISS over the fixture's station on the tracker's clock: twenty times real time from `start`.
class TrackedSky {
public:
    explicit TrackedSky(const char* start) : sky_(issElements(), {52.2, 0.12, 20}, 0.0) {
        orbit::parseUtc(start, start_);
    }
    double timeOf(uint64_t tick) const { return start_ + 20.0 * tick * tickSeconds; }
    orbit::SkyPosition at(double utc) { return sky_.at(utc); }
    // The tick the satellite first is above 10 degrees.
    uint64_t firstTickUp() {
        uint64_t tick = 0;
        while (at(timeOf(tick)).look.elevation < 10.0) {
            ++tick;
        }
        return tick;
    }

private:
    orbit::SatelliteSky sky_;
    double start_ = 0;
};

struct Call {
    uint8_t vector;
    uint8_t ah;
    uint8_t al;
    std::string name;    // FBh
    double velocity = 0; // 03h
    uint64_t tick = 0;   // the machine's timer ticks when the call came
};

std::vector<Call> calls;
bool tunerSelects = true;
// A tuner that takes its time: the select call, and one velocity call (the first is 0), block
// the caller for these many ticks.
uint32_t selectTicks = 0;
size_t slowVelocity = 0;
uint32_t slowVelocityTicks = 0;
size_t velocityCalls = 0;

uint64_t machineTicks() {
    return pc::machine().events().now() / pc::Machine::tickPeriod;
}

void orbitDriver(pc::Registers& regs, std::span<const uint8_t> data) {
    Call call{0x63, regs.ah(), regs.al(), {}, 0, machineTicks()};
    if (regs.ah() == api::orbitSelectFunction) {
        call.name = reinterpret_cast<const char*>(data.data());
        pc::machine().runTicks(selectTicks);
    }
    calls.push_back(call);
}

void radioApi(pc::Registers& regs, std::span<const uint8_t> data) {
    Call call{0x64, regs.ah(), regs.al(), {}, 0, machineTicks()};
    if (regs.ah() == api::setVelocityFunction) {
        std::memcpy(&call.velocity, data.data(), sizeof call.velocity);
    }
    if (regs.ah() == api::statusFunction) {
        regs.ax = tunerSelects ? 1 : 0;
    }
    calls.push_back(call);
    if (regs.ah() == api::setVelocityFunction && velocityCalls++ == slowVelocity) {
        pc::machine().runTicks(slowVelocityTicks);
    }
}

int stopAfter = -1;
bool stopWhenAsked() {
    return stopAfter >= 0 && --stopAfter < 0;
}

class Track : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("QVRAD");
        ::unsetenv("QVORB");
        calls.clear();
        tunerSelects = true;
        selectTicks = 0;
        slowVelocity = 0;
        slowVelocityTicks = 0;
        velocityCalls = 0;
        stopAfter = -1;
        scratch.writeFile("amateur.tle", exampleElements());
        scratch.writeFile("quint.cfg", "satellite ISS\n"
                                       "uplink 145.990 fm\n"
                                       "downlink 437.800 fm\n"
                                       "satellite RS-44\n"
                                       "transponder 581.605 invert\n"
                                       "downlink 435.640 usb\n"
                                       "xcvr ts2000 1\n");
        machine.setVector(0x63, pc::Vector(orbitDriver));
        machine.setVector(0x64, pc::Vector(radioApi));
    }

    int track(std::vector<const char*> extra) {
        std::vector<const char*> arguments{
            "orbitdrv", "track",     "--tle", "amateur.tle", "--sat", "ISS (ZARYA)", "--as",
            "ISS",      "--station", station, "--min-el",    "10",    "--clock",     clock};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runOrbitCommand(static_cast<int>(arguments.size()), arguments.data(), 0.0,
                               stopWhenAsked);
    }
    std::vector<Call> velocities() const {
        std::vector<Call> found;
        for (const Call& c : calls) {
            if (c.vector == 0x64 && c.ah == api::setVelocityFunction) {
                found.push_back(c);
            }
        }
        return found;
    }

    const char* station = "52.2,0.12,20";
    // Half a minute before the high pass rises above 10 degrees, twenty times real time.
    const char* clock = "2026-12-22T06:52:50Z,20";
    pc::Machine machine;
    pc::MachineScope scope{machine};
    pc::host::ScratchContext scratch;
};

TEST_F(Track, AnnouncesFeedsEveryTickOfThePassAndSwitchesOffAtLossOfSignal) {
    ASSERT_EQ(track({"--lead", "0.5"}), 0) << scratch.takeErrorOutput();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].vector, 0x63);
    EXPECT_EQ(calls[0].ah, api::orbitSelectFunction);
    EXPECT_EQ(calls[0].name, "ISS");
    EXPECT_EQ(calls[1].ah, api::statusFunction)
        << "the tuner is asked whether it took the satellite";
    EXPECT_EQ(calls[2].vector, 0x63);
    EXPECT_EQ(calls[2].ah, api::orbitSwitchFunction);
    EXPECT_EQ(calls[2].al, 1);
    EXPECT_EQ(calls.back().vector, 0x63);
    EXPECT_EQ(calls.back().ah, api::orbitSwitchFunction);
    EXPECT_EQ(calls.back().al, 0);
    const std::vector<Call> fed = velocities();
    EXPECT_EQ(fed.size(), calls.size() - 4) << "nothing but velocities between on and off";

    // Each velocity is the range rate half a second of real time (ten of the clock) ahead.
    TrackedSky sky("2026-12-22T06:52:50Z");
    const auto timeOf = [&](size_t tick) { return sky.timeOf(tick); };
    const size_t firstTick = sky.firstTickUp();
    int signChanges = 0;
    for (size_t i = 0; i < fed.size(); ++i) {
        const double t = timeOf(firstTick + i);
        ASSERT_GE(sky.at(t).look.elevation, 10.0) << "fed only while up";
        const double expected = sky.at(t + 10.0).look.rangeRate * 1000.0 / speedOfLight;
        ASSERT_NEAR(fed[i].velocity, expected, 1e-12) << "tick " << i;
        signChanges += i > 0 && (fed[i].velocity > 0) != (fed[i - 1].velocity > 0);
    }
    EXPECT_LT(sky.at(timeOf(firstTick + fed.size())).look.elevation, 10.0);
    EXPECT_EQ(signChanges, 1) << "approaching, then receding";
    EXPECT_LT(fed.front().velocity, -2e-5);
    EXPECT_GT(fed.back().velocity, 2e-5);

    const std::string out = scratch.takeOutput();
    EXPECT_NE(out.find("ISS (ZARYA) rises 2026-12-22T06:53:1"), std::string::npos) << out;
    EXPECT_NE(out.find("doppler"), std::string::npos) << out;
    EXPECT_NE(out.find("loss of signal 2026-12-22T06:59:5"), std::string::npos) << out;
}

TEST_F(Track, ASlowTunerPutsOffNoVelocity) {
    // The select call takes 21 ticks, and one velocity call mid-pass 5 more.
    selectTicks = 21;
    slowVelocity = 100;
    slowVelocityTicks = 5;
    clock = "2026-12-22T06:45:00Z,20";
    ASSERT_EQ(track({"--lead", "0"}), 0) << scratch.takeErrorOutput();

    TrackedSky sky("2026-12-22T06:45:00Z");
    const auto skyAt = [&](uint64_t tick) { return sky.at(sky.timeOf(tick)); };
    const uint64_t firstTick = sky.firstTickUp();
    ASSERT_EQ(calls.front().ah, api::orbitSelectFunction);
    EXPECT_LT(calls.front().tick + selectTicks, firstTick)
        << "the selection is over before the pass begins";

    // From the first tick of the pass, each velocity is that of the tick it is fed on; the ticks
    // that the slow call took are left out, not fed late.
    const std::vector<Call> fed = velocities();
    ASSERT_GT(fed.size(), slowVelocity + 1);
    EXPECT_EQ(fed.front().tick, firstTick);
    for (size_t i = 0; i < fed.size(); ++i) {
        const double expected = skyAt(fed[i].tick).look.rangeRate * 1000.0 / speedOfLight;
        ASSERT_NEAR(fed[i].velocity, expected, 1e-12) << "velocity " << i;
        if (i > 0 && i != slowVelocity + 1) {
            ASSERT_EQ(fed[i].tick, fed[i - 1].tick + 1) << "velocity " << i;
        }
    }
    EXPECT_GE(fed[slowVelocity + 1].tick, fed[slowVelocity].tick + slowVelocityTicks);
}

TEST_F(Track, APassUnderWayThatSetsSoonIsStillFed) {
    // Two minutes and a half of clock before loss of signal: less than the announcement leads.
    clock = "2026-12-22T06:57:30Z,20";
    ASSERT_EQ(track({}), 0) << scratch.takeErrorOutput();
    ASSERT_FALSE(velocities().empty());
    EXPECT_EQ(calls.front().ah, api::orbitSelectFunction);
    EXPECT_EQ(calls.back().ah, api::orbitSwitchFunction);
    EXPECT_EQ(calls.back().al, 0);
    EXPECT_NE(scratch.takeOutput().find("loss of signal 2026-12-22T06:59:5"), std::string::npos);
}

TEST_F(Track, WaitingForTheRiseTellsTheTimeLeftOnceAMinuteOfRealTime) {
    // Forty minutes of the clock before the rise at ten times real time: four real minutes.
    clock = "2026-12-22T06:12:50Z,10";
    stopAfter = static_cast<int>(200.0 / tickSeconds);
    EXPECT_EQ(track({}), 1);
    EXPECT_TRUE(calls.empty()) << "nothing announced before the rise";
    std::istringstream out(scratch.takeOutput());
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 5u) << scratch.takeOutput();
    // The coming pass first: its rise and its highest elevation.
    EXPECT_EQ(lines[0].substr(0, 38), "ISS (ZARYA) rises 2026-12-22T06:53:17Z");
    EXPECT_NE(lines[0].find(" degrees"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].substr(0, 5), "lead ");
    // A real minute is ten of the clock; the ticks add up to a second more by the third line.
    const char* expected[] = {"2026-12-22T06:22:50Z ISS (ZARYA) rises in 00:30:27",
                              "2026-12-22T06:32:50Z ISS (ZARYA) rises in 00:20:27",
                              "2026-12-22T06:42:51Z ISS (ZARYA) rises in 00:10:27"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[static_cast<std::size_t>(i + 2)], expected[i]);
    }
}

TEST_F(Track, TheLeadComesFromTheSectionsRadio) {
    // The TS-2000 of the RS-44 section moves its dial 18 ticks after the velocity, and the dial
    // then holds for its update's 17: a lead of 26.5 ticks.
    const std::vector<const char*> rs44{"--sat", "RS-44", "--as", "RS-44"};
    std::vector<const char*> arguments{"orbitdrv",  "track", "--tle",   "amateur.tle",
                                       "--station", station, "--clock", clock};
    arguments.insert(arguments.end(), rs44.begin(), rs44.end());
    stopAfter = 0;
    EXPECT_EQ(
        runOrbitCommand(static_cast<int>(arguments.size()), arguments.data(), 0.0, stopWhenAsked),
        1);
    EXPECT_NE(scratch.takeOutput().find("lead 1.456 s"), std::string::npos);
}

TEST_F(Track, NothingIsFedWhenTheTunerRefusesTheSatellite) {
    tunerSelects = false;
    EXPECT_EQ(track({}), 1);
    EXPECT_EQ(scratch.takeErrorOutput(), "orbitdrv: the tuner did not select ISS\n");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].ah, api::orbitSelectFunction);
    EXPECT_EQ(calls[1].ah, api::statusFunction);
}

TEST_F(Track, WithoutAnOrbitDriverNothingIsCalled) {
    machine.setVector(0x63, pc::Vector());
    EXPECT_EQ(track({}), 1);
    EXPECT_EQ(scratch.takeErrorOutput(), "orbitdrv: OrbitDRV is not loaded\n");
    EXPECT_TRUE(calls.empty());
}

TEST_F(Track, StoppedMidPassSwitchesTuningOff) {
    // Past the rise, a second of ticks into the pass.
    stopAfter = 200;
    EXPECT_EQ(track({}), 1);
    EXPECT_EQ(scratch.takeErrorOutput(), "orbitdrv: stopped\n");
    ASSERT_FALSE(velocities().empty());
    EXPECT_EQ(calls.back().ah, api::orbitSwitchFunction);
    EXPECT_EQ(calls.back().al, 0);
}

TEST_F(Track, StoppedAfterTheAnnouncementBeforeTheRiseSwitchesTuningOff) {
    // The satellite is announced some 180 ticks before it rises at tick 453.
    clock = "2026-12-22T06:45:00Z,20";
    stopAfter = 350;
    EXPECT_EQ(track({}), 1);
    EXPECT_EQ(scratch.takeErrorOutput(), "orbitdrv: stopped\n");
    EXPECT_TRUE(velocities().empty());
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].ah, api::orbitSelectFunction);
    EXPECT_EQ(calls.back().ah, api::orbitSwitchFunction);
    EXPECT_EQ(calls.back().al, 0);
}

} // namespace
