// An IC-910 as the station's transceiver and a generic Icom as its second receiver on one CI-V
// bus, driven by the tuner in virtual time: both follow Doppler, and the uplink follows the
// operator's receive dial.
#include "CivStation.h"

#include "sim/Ic821Simulator.h"
#include "sim/IcomSimulator.h"
#include "tsr/Tuner.h"

#include <gtest/gtest.h>

namespace {

using sim::Ic821Simulator;
using sim::IcomSimulator;

constexpr double downlink = 435.85e6;
constexpr double translation = 581.8e6;
constexpr double beacon = 435.795e6;

uint32_t nearest10(double hz) {
    return static_cast<uint32_t>((static_cast<int64_t>(hz) + 5) / 10 * 10);
}

class IcomBusStationTest : public CivStation {
protected:
    IcomBusStationTest() {
        machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));
        ticking = &tuner;
        second.tuning() = {145900000, IcomSimulator::modeUsb};
    }
    ~IcomBusStationTest() override {
        tuner.halt();
        ticking = nullptr;
    }

    static void onTick(pc::Registers&, std::span<const uint8_t>) {
        ++resident::tickCount;
        ticking->tick();
    }

    static ModeConfig station() {
        ModeConfig mode{};
        mode.mainPlanConfig = {planInvertingTransponder, downlink, translation, modeUsb, 0};
        mode.secondPlanConfig = {planNone, beacon, 0, modeCw, 0};
        mode.rx = configFor(radioIc910, 0x60, 1);
        mode.rx2 = configFor(radioIcom, 0x58);
        return mode;
    }

    // Ticks until the tuner waits for a velocity; false when it does not within `limit`.
    bool waitForTuner(uint32_t limit = 400) {
        for (uint32_t tick = 0; tick < limit; ++tick) {
            if (tuner.currentState() == Tuner::Waiting) {
                machine.runTicks(lineTicks);
                return true;
            }
            machine.runTicks(1);
        }
        return false;
    }

    // Both radios on the dials of velocity v, the operator's dial left alone.
    bool onDials(double v) const {
        const double k = 1.0 - v;
        return ic910.mainBand().hz == nearest10(k * downlink) &&
               ic910.subBand().hz == nearest10((translation - downlink) / k) &&
               second.tuning().hz == nearest10(k * beacon);
    }
    // Ticks until both radios are on the dials of v; `limit` + 1 when they never are.
    uint32_t ticksUntilOnDials(double v, uint32_t limit) {
        for (uint32_t t = 0; t <= limit; ++t) {
            if (onDials(v)) {
                return t;
            }
            machine.runTicks(1);
        }
        return limit + 1;
    }
    // The ticks an update takes with nothing going wrong.
    uint32_t ticksOfAnUpdate(double v) {
        tuner.setVelocity(v);
        uint32_t ticks = 0;
        for (; tuner.currentState() != Tuner::Waiting && ticks < 400; ++ticks) {
            machine.runTicks(1);
        }
        return ticks;
    }

    Tuner tuner;
    static inline Tuner* ticking = nullptr;
    Ic821Simulator ic910{bus, 0x60};
    IcomSimulator second{bus, 0x58};
};

TEST_F(IcomBusStationTest, BothRadiosFollowDopplerAndTheReceiveDial) {
    ASSERT_EQ(tuner.selectMode(station()), 1);
    ASSERT_TRUE(waitForTuner());
    // The sub band stood on 70 cm: the downlink went there with the bands exchanged.
    EXPECT_EQ(ic910.mainBand().hz, 435850000u);
    EXPECT_EQ(ic910.subBand().hz, 145950000u);

    double satelliteDownlink = downlink;
    const auto expectDials = [&](double v) {
        const double k = 1.0 - v;
        EXPECT_EQ(ic910.mainBand().hz, nearest10(k * satelliteDownlink));
        EXPECT_EQ(ic910.subBand().hz, nearest10((translation - satelliteDownlink) / k));
    };
    for (const double v : {1e-5, -4.5e-6, 0.0}) {
        SCOPED_TRACE(v);
        tuner.setVelocity(v);
        ASSERT_TRUE(waitForTuner());
        expectDials(v);
        EXPECT_EQ(second.tuning().hz, nearest10((1.0 - v) * beacon));
        EXPECT_EQ(second.tuning().mode, IcomSimulator::modeCw);
    }

    ic910.turnBandDial(false, 1000);
    const uint32_t dialled = ic910.mainBand().hz;
    tuner.setVelocity(1e-6);
    ASSERT_TRUE(waitForTuner());
    satelliteDownlink = dialled / (1.0 - 1e-6);
    EXPECT_EQ(ic910.mainBand().hz, dialled);
    expectDials(1e-6);
    tuner.setVelocity(2e-6);
    ASSERT_TRUE(waitForTuner());
    expectDials(2e-6);
}

} // namespace

// The bus lost just as a command of an update goes out, by its cable pulled (the port's modem
// lines go down) or by silence in which the echo is lost too: once it is back, the command goes
// again, and both radios reach the dials of the latest velocity without another one.
TEST_F(IcomBusStationTest, BusBackBringsTheRadiosToTheLatestDialsWithoutAnotherVelocity) {
    // Where the update waits: for the receive frequency, for the transmit frequency.
    constexpr uint16_t receiveUnderWay = 3;
    constexpr uint16_t transmitUnderWay = 7;
    struct Case {
        const char* what;
        bool cablePulled;
        uint32_t outTicks;
        uint16_t step;
    };
    const Case cases[] = {
        {"cable out for a second, receive", true, 18, receiveUnderWay},
        {"cable out for 30 s, transmit", true, 30 * 18, transmitUnderWay},
        {"silent for a second, receive", false, 18, receiveUnderWay},
        {"silent for 30 s, transmit", false, 30 * 18, transmitUnderWay},
    };
    for (const uint16_t pace : {uint16_t{1}, resident::everyByteWaiting}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << pace << " bytes a poll");
            resident::bytesPerPoll = pace;
            ASSERT_EQ(tuner.selectMode(station()), 1);
            ASSERT_TRUE(waitForTuner());
            const uint32_t update = ticksOfAnUpdate(1e-5);
            ASSERT_TRUE(onDials(1e-5));
            cablePulled = c.cablePulled;
            cutOffAt = [&] { return tuner.stepIndex() == c.step; };
            tuner.setVelocity(-5e-6);
            for (uint32_t t = 0; t < 400 && !cutOff; ++t) {
                machine.runTicks(1);
            }
            ASSERT_TRUE(cutOff);
            machine.runTicks(c.outTicks);
            cut(false);
            // A silent bus hears the command again at its next resend; what the radios were
            // sent before is sent again with the rest of the update, modes too.
            EXPECT_LE(ticksUntilOnDials(-5e-6, 400), civ::replyTicks + 2 * update);
            tuner.halt();
        }
    }
}

// With transceive on, the radio announces the operator's turn of its dial in frames to all, which
// come while an answer is awaited, after a frame a collision broke: none of it is taken for an
// answer, and the uplink follows the dial.
TEST_F(IcomBusStationTest, DialTurnedWithTransceiveOnIsFollowed) {
    // Where the update waits: for the read-back, for the transmit frequency.
    constexpr uint16_t readbackUnderWay = 1;
    constexpr uint16_t transmitUnderWay = 7;
    struct Case {
        const char* what;
        uint16_t step;
        bool collision;
    };
    const Case cases[] = {
        {"during the read-back", readbackUnderWay, false},
        {"during the read-back, with a collision", readbackUnderWay, true},
        {"during the transmit frequency", transmitUnderWay, false},
        {"during the transmit frequency, with a collision", transmitUnderWay, true},
    };
    for (const uint16_t pace : {uint16_t{1}, resident::everyByteWaiting}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << pace << " bytes a poll");
            resident::bytesPerPoll = pace;
            ASSERT_EQ(tuner.selectMode(station()), 1);
            ASSERT_TRUE(waitForTuner());
            ic910.setTransceive(true);
            const uint32_t update = ticksOfAnUpdate(1e-5);
            constexpr double v = -3e-6;
            tuner.setVelocity(v);
            for (uint32_t t = 0; t < 400 && tuner.stepIndex() != c.step; ++t) {
                machine.runTicks(1);
            }
            ASSERT_EQ(tuner.stepIndex(), c.step);
            if (c.collision) {
                // The first announcement broken off by the jam byte.
                connection.line().send(std::string("\xFE\xFE\x00\x60\x00\x00\x00", 7));
                bus.collide();
            }
            // A knob turned announces each step it passes.
            for (int step = 0; step < 10; ++step) {
                ic910.turnBandDial(false, 100);
            }
            const uint32_t dialled = ic910.mainBand().hz;
            // The update under way ends with a resend or a second read at most; the next follows
            // the dial.
            EXPECT_LE(ticksOfAnUpdate(v), update + 2 * civ::replyTicks);
            EXPECT_LE(ticksOfAnUpdate(v), update);
            EXPECT_EQ(ic910.mainBand().hz, dialled);
            EXPECT_EQ(ic910.subBand().hz,
                      nearest10((translation - dialled / (1.0 - v)) / (1.0 - v)));
            tuner.halt();
        }
    }
}

// A 4,000-byte burst of noise rich in the bytes CI-V frames are made of, a line's worth each
// tick, while an update waits for answers: nothing gets across it either way. Once the bus is
// quiet the link starts over on frames, not time-outs: both radios are on the latest dials one
// update after the burst, within 2 s with every waiting byte taken a poll (a byte a poll makes
// the update alone longer). Seed 306 makes noise that looks like answers without an echo.
TEST_F(IcomBusStationTest, RadiosAreOnTheDialsOneUpdateAfterAGarbageBurst) {
    static constexpr char civBytes[] = "\xFE\xFE\xFD\xFC\xFB\xFA\xE0\x60\x58\x00\x03\x04\x05"
                                       "\x06\x07\x45\x01\x90\x35\xD0\xD1\xB0";
    constexpr uint32_t burstBytes = 4000;
    constexpr uint32_t lineBytesPerTick = 6;
    for (const uint16_t pace : {uint16_t{1}, resident::everyByteWaiting}) {
        for (const uint32_t noiseSeed : {1u, 306u}) {
            SCOPED_TRACE(testing::Message() << pace << " bytes a poll, seed " << noiseSeed);
            resident::bytesPerPoll = pace;
            ASSERT_EQ(tuner.selectMode(station()), 1);
            ASSERT_TRUE(waitForTuner());
            const uint32_t update = ticksOfAnUpdate(1e-5);
            uint32_t seed = noiseSeed;
            cutOff = true;
            for (uint32_t tick = 0; tick < burstBytes / lineBytesPerTick; ++tick) {
                if (tick == 300) {
                    tuner.setVelocity(-5e-6);
                }
                std::string noise;
                for (uint32_t i = 0; i < lineBytesPerTick; ++i) {
                    seed = seed * 1103515245u + 12345u;
                    noise.push_back(civBytes[(seed >> 16) % (sizeof civBytes - 1)]);
                }
                connection.line().send(noise);
                machine.runTicks(1);
            }
            cutOff = false;
            const uint32_t after = ticksUntilOnDials(-5e-6, 400);
            EXPECT_LE(after, update + 2 * IcomLink::quietTicks);
            if (pace == resident::everyByteWaiting) {
                EXPECT_LE(after, 2 * civ::replyTicks);
            }
            tuner.halt();
        }
    }
}
