// The IC-821/IC-910 driver on a simulated CI-V bus, in virtual time: which band each command
// goes to, the band exchange after a refusal, refusals forgotten, and two radios on one bus.
#include "CivStation.h"

#include "radio/Ic821Radio.h"
#include "radio/IcomRadio.h"
#include "sim/Ic821Simulator.h"
#include "sim/IcomSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = CivStation::Bytes;
using sim::Ic821Simulator;
using sim::IcomSimulator;

constexpr uint8_t address = 0x60;

Bytes frame(uint8_t command, const Bytes& data = {}, uint8_t to = address) {
    Bytes f{0xFE, 0xFE, to, 0xE0, command};
    for (const uint8_t b : data) {
        f.push_back(b);
    }
    f.push_back(0xFD);
    return f;
}

Bytes band(uint8_t b) {
    return frame(0x07, {b});
}

Bytes frequency(uint32_t hz, uint8_t to = address) {
    const std::string bcd = IcomSimulator::bcdOf(hz);
    return frame(0x05, Bytes(bcd.begin(), bcd.end()), to);
}

Bytes mode(uint8_t modeByte) {
    return frame(0x06, {modeByte});
}

// A radio whose band selection can be made to fail.
class StubbornIc910 : public Ic821Simulator {
public:
    using Ic821Simulator::Ic821Simulator;
    bool refuseSelection = false;

protected:
    Outcome modelCommand(uint8_t command, std::string_view data) override {
        if (refuseSelection && command == selectBand && data != std::string(1, char(exchange))) {
            return Outcome::refused;
        }
        return Ic821Simulator::modelCommand(command, data);
    }
};

class Ic821RadioTest : public CivStation {
protected:
    Ic821RadioTest() {
        // Ready for mode B: 70 cm down on the main band, 2 m up on the sub band.
        radio.mainBand() = {435900000, IcomSimulator::modeUsb};
        radio.subBand() = {145900000, IcomSimulator::modeUsb};
    }

    Ic821Radio& driver(uint16_t type, uint16_t xcvr) {
        Ic821Radio* made = make<Ic821Radio>(configFor(type, address, xcvr));
        EXPECT_NE(made, nullptr);
        return *made;
    }
    // The frames of an operation, once the driver is idle again.
    std::vector<Bytes> run(Ic821Radio& ic) {
        EXPECT_LE(ticksUntilReady(ic), 120u);
        EXPECT_EQ(ic.currentState(), Ic821Radio::idle);
        return sent();
    }

    StubbornIc910 radio{bus, address};
};

TEST_F(Ic821RadioTest, NothingIsAskedAtConstruction) {
    Ic821Radio& ic = driver(radioIc910, 1);
    EXPECT_EQ(ic.isReady(), 1);
    EXPECT_EQ(ic.currentState(), Ic821Radio::idle);
    EXPECT_EQ(ic.selectedBand(), 0);
    EXPECT_TRUE(sent().empty());
}

// Receive, transmit, receive again: the band selected before each, when it is not selected.
TEST_F(Ic821RadioTest, BandsByModelAsTransceiverAndAlone) {
    struct Case {
        const char* what;
        uint16_t type;
        uint16_t xcvr;
        uint8_t rxBand;
        uint8_t txBand;
    };
    const Case cases[] = {
        {"IC-821 transceiver", radioIc821, 1, 0xD1, 0xD0},
        {"IC-910 transceiver", radioIc910, 1, 0xD0, 0xD1},
        {"IC-821 alone", radioIc821, 0, 0xD0, 0xD0},
        {"IC-910 alone", radioIc910, 0, 0xD0, 0xD0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        radio.mainBand().hz = radio.subBand().hz = 145900000;
        Ic821Radio& ic = driver(c.type, c.xcvr);
        const auto selected = [](uint8_t b, uint8_t before) {
            return b == before ? std::vector<Bytes>{} : std::vector<Bytes>{band(b)};
        };
        const auto then = [](std::vector<Bytes> frames, const Bytes& f) {
            frames.push_back(f);
            return frames;
        };
        ic.setRxFrequency(145800000.0);
        EXPECT_EQ(run(ic), then(selected(c.rxBand, 0), frequency(145800000)));
        ic.setTxFrequency(145850000.0);
        EXPECT_EQ(run(ic), then(selected(c.txBand, c.rxBand), frequency(145850000)));
        ic.setRxMode(modeCw);
        EXPECT_EQ(run(ic), then(selected(c.rxBand, c.txBand), mode(0x03)));
        ic.setTxMode(modeLsb);
        EXPECT_EQ(run(ic), then(selected(c.txBand, c.rxBand), mode(0x00)));
        // The same values again, after rounding, send nothing.
        ic.setRxFrequency(145800004.0);
        ic.setTxFrequency(145849996.0);
        ic.setTxMode(modeLsb);
        EXPECT_EQ(ic.isReady(), 1);
        EXPECT_TRUE(sent().empty());
        drivers.clear();
    }
}

TEST_F(Ic821RadioTest, ReadbackSelectsTheReceiveBandFirst) {
    Ic821Radio& ic = driver(radioIc910, 1);
    ic.setTxFrequency(145950000.0);
    run(ic);
    radio.mainBand().hz = 435851230;
    radio.mainBand().mode = IcomSimulator::modeCw;
    ic.requestReadback();
    EXPECT_EQ(run(ic), (std::vector<Bytes>{band(0xD0), frame(0x04), frame(0x03)}));
    EXPECT_EQ(ic.readbackChanged(), 1);
    EXPECT_EQ(ic.readbackMode(), modeCw);
    EXPECT_EQ(ic.readbackFrequency(), 435851230.0);
    ic.requestReadback();
    EXPECT_EQ(run(ic), (std::vector<Bytes>{frame(0x04), frame(0x03)}));
    EXPECT_EQ(ic.readbackChanged(), 0);
}

TEST_F(Ic821RadioTest, RefusedFrequencyIsTriedAgainWithTheBandsExchanged) {
    Ic821Radio& ic = driver(radioIc910, 1);
    radio.mainBand() = {145900000, IcomSimulator::modeUsb};
    radio.subBand() = {435900000, IcomSimulator::modeUsb};
    ic.setTxMode(modeUsb);
    run(ic);
    ic.setTxFrequency(145950000.0); // the sub band sits on 70 cm
    EXPECT_EQ(run(ic), (std::vector<Bytes>{frequency(145950000), band(0xB0), mode(0x01),
                                           frequency(145950000)}));
    EXPECT_EQ(radio.subBand().hz, 145950000u);
    EXPECT_EQ(radio.mainBand().hz, 435900000u);
    ic.setRxFrequency(435850000.0); // the main band is on 70 cm now
    EXPECT_EQ(run(ic), (std::vector<Bytes>{band(0xD0), frequency(435850000)}));
}

// A radio slower than the deadline answers each frame after it went again, but the exchange goes
// only once, since a second one would undo it: the frequency lands on the band it belongs to.
TEST_F(Ic821RadioTest, SlowRadioHasItsBandsExchangedOnce) {
    answerDelay = civ::replyTicks + 6;
    Ic821Radio& ic = driver(radioIc910, 1);
    radio.mainBand() = {145900000, IcomSimulator::modeUsb};
    radio.subBand() = {435900000, IcomSimulator::modeUsb};
    ic.setTxMode(modeUsb);
    EXPECT_LE(ticksUntilReady(ic, 400), 400u);
    sent();
    ic.setTxFrequency(145950000.0); // the sub band sits on 70 cm
    EXPECT_LE(ticksUntilReady(ic, 400), 400u);
    const std::vector<Bytes> frames = sent();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), band(0xB0)), 1);
    EXPECT_EQ(radio.subBand().hz, 145950000u);
    EXPECT_EQ(radio.mainBand().hz, 435900000u);
    ic.setRxFrequency(435850000.0);
    EXPECT_LE(ticksUntilReady(ic, 400), 400u);
    EXPECT_EQ(radio.mainBand().hz, 435850000u);
}

// An answer to an earlier frame may still be on its way when a frame goes out (the driver gave
// the earlier one up, or set itself up again): coming before the echo, it is no answer to this
// frame, and the refusal after the echo still exchanges the bands. Either way of taking bytes.
TEST_F(Ic821RadioTest, AnswerBeforeTheEchoIsNotTakenForTheFramesOwn) {
    for (const uint16_t bytesPerPoll : {uint16_t{1}, resident::everyByteWaiting}) {
        SCOPED_TRACE(bytesPerPoll);
        resident::bytesPerPoll = bytesPerPoll;
        radio.mainBand() = {435900000, IcomSimulator::modeUsb};
        radio.subBand() = {145900000, IcomSimulator::modeUsb};
        Ic821Radio& ic = driver(radioIc910, 0);
        ic.setRxFrequency(435850000.0);
        run(ic);
        ic.setRxFrequency(145950000.0); // the main band sits on 70 cm
        connection.line().send(text({0xFE, 0xFE, 0xE0, address, 0xFB, 0xFD}));
        run(ic);
        EXPECT_EQ(radio.mainBand().hz, 145950000u);
        EXPECT_EQ(radio.subBand().hz, 435850000u);
        drivers.clear();
    }
}

// A frequency no band can take ends after its second refusal, and is not taken as sent.
TEST_F(Ic821RadioTest, FrequencyRefusedInBothArrangementsIsGivenUp) {
    for (const bool receive : {false, true}) {
        SCOPED_TRACE(receive ? "receive" : "transmit");
        Ic821Radio& ic = driver(radioIc910, 0);
        const auto set = [&](double hz) {
            receive ? ic.setRxFrequency(hz) : ic.setTxFrequency(hz);
        };
        set(435800000.0);
        run(ic);
        set(1269500000.0);
        const std::vector<Bytes> attempt{frequency(1269500000), band(0xB0), mode(0x01),
                                         frequency(1269500000)};
        EXPECT_EQ(run(ic), attempt);
        set(1269500000.0);
        EXPECT_EQ(run(ic), attempt);
        drivers.clear();
    }
}

// A receive frequency given up on never reached the dial: the next read takes the dial the radio
// shows at once, as no retune by the operator, without a second read to confirm it.
TEST_F(Ic821RadioTest, DialReadAfterAGivenUpReceiveFrequencyIsNoRetune) {
    radio.subBand().hz = 435950000; // the exchange leaves a 70 cm dial on the main band
    Ic821Radio& ic = driver(radioIc910, 0);
    ic.setRxFrequency(435800000.0);
    run(ic);
    ic.setRxFrequency(600000000.0); // in no band of the radio
    run(ic);
    ic.requestReadback();
    EXPECT_EQ(run(ic), (std::vector<Bytes>{frame(0x04), frame(0x03)}));
    EXPECT_EQ(ic.readbackChanged(), 0);
}

TEST_F(Ic821RadioTest, RefusedBandSelectionIsSentAgainByTheNextCall) {
    Ic821Radio& ic = driver(radioIc910, 1);
    radio.refuseSelection = true;
    ic.setTxFrequency(145950000.0);
    EXPECT_EQ(run(ic), std::vector<Bytes>{band(0xD1)});
    EXPECT_EQ(ic.selectedBand(), 0);
    radio.refuseSelection = false;
    ic.setTxFrequency(145950000.0);
    EXPECT_EQ(run(ic), (std::vector<Bytes>{band(0xD1), frequency(145950000)}));
    EXPECT_EQ(radio.subBand().hz, 145950000u);
}

// Switched off and on, the radio has its main band selected again: the band choice is forgotten
// with everything else. The answer that ends the silence is taken, and the command under way
// goes on from it, once.
TEST_F(Ic821RadioTest, RadioBackAfterSilenceHasItsBandSelectedAgain) {
    Ic821Radio& ic = driver(radioIc910, 1);
    ic.setTxFrequency(145950000.0);
    run(ic);
    radio.setSilent(true);
    ic.setRxFrequency(435850000.0);
    machine.runTicks(4 * civ::replyTicks);
    sent();
    radio.setSilent(false);
    EXPECT_EQ(run(ic), (std::vector<Bytes>{band(0xD0), frequency(435850000)}));
    EXPECT_EQ(radio.mainBand().hz, 435850000u);
    EXPECT_EQ(ic.selectedBand(), 0);
    ic.setTxFrequency(145950000.0);
    EXPECT_EQ(run(ic), (std::vector<Bytes>{band(0xD1), frequency(145950000)}));
}

// Silent long enough to be set up again during a read-back: once the read finds the main band
// where it was left, the radio kept its dials, and the sub band, which no read shows, is not sent
// the same uplink again over what the operator may have turned it to. A main band found
// elsewhere leaves nothing trusted.
TEST_F(Ic821RadioTest, TransmitBandIsTrustedAgainOnlyWhenTheReceiveBandWasKept) {
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "main band kept" : "main band moved");
        radio.mainBand().hz = 435900000;
        Ic821Radio& ic = driver(radioIc910, 1);
        ic.setRxFrequency(435850000.0);
        run(ic);
        ic.setTxFrequency(145950000.0);
        run(ic);
        ic.requestReadback();
        run(ic);
        radio.subBand().hz = 145950700; // the operator's turn
        radio.setSilent(true);
        ic.requestReadback();
        machine.runTicks(4 * civ::replyTicks);
        radio.setSilent(false);
        if (!kept) {
            radio.mainBand().hz = 435860000;
        }
        run(ic);
        ic.setTxFrequency(145950000.0);
        if (kept) {
            EXPECT_EQ(ic.isReady(), 1);
            EXPECT_EQ(radio.subBand().hz, 145950700u);
        } else {
            EXPECT_EQ(run(ic), (std::vector<Bytes>{band(0xD1), frequency(145950000)}));
        }
        drivers.clear();
        sent();
    }
}

// Unplugged while a frequency goes out, the bus may hold the radio switched off and on: once the
// line is back the command goes again from its band's selection, and counts as sent.
TEST_F(Ic821RadioTest, CommandUnderWayWhenTheLineReturnsGoesAgainFromItsBand) {
    Ic821Radio& ic = driver(radioIc910, 1);
    ic.setTxFrequency(145950000.0);
    run(ic);
    cut(true);
    ic.setTxFrequency(145960000.0);
    machine.runTicks(2 * civ::replyTicks + civ::replyTicks / 2); // between two resends
    cut(false);
    EXPECT_EQ(run(ic), (std::vector<Bytes>{band(0xD1), frequency(145960000)}));
    EXPECT_EQ(radio.subBand().hz, 145960000u);
    ic.setTxFrequency(145960000.0);
    EXPECT_EQ(ic.isReady(), 1);
}

TEST_F(Ic821RadioTest, TwoRadiosOnOneBusEachByItsAddress) {
    IcomSimulator other{bus, 0x58};
    other.tuning() = {145900000, IcomSimulator::modeUsb};
    Ic821Radio& ic = driver(radioIc910, 1);
    IcomRadio* icom = make<IcomRadio>(configFor(radioIcom, 0x58, 0, 1));
    ASSERT_NE(icom, nullptr);
    ic.setRxFrequency(435850000.0);
    run(ic);
    icom->setRxFrequency(145925000.0);
    EXPECT_LE(ticksUntilReady(*icom), 20u);
    EXPECT_EQ(sent(), std::vector<Bytes>{frequency(145925000, 0x58)});
    EXPECT_EQ(radio.mainBand().hz, 435850000u);
    EXPECT_EQ(other.tuning().hz, 145925000u);
}

// A long run of stray bytes (frames the radios send on their own) moves the deadline by one more
// at most: the band's answer waiting behind them is taken when it falls due, with no resend. 110
// bytes take the line longer than a deadline, so that the answer comes after it.
TEST_F(Ic821RadioTest, StrayBytesOnTheBusCostAtMostOneResend) {
    for (const std::size_t stray : {1u, 60u, 110u}) {
        SCOPED_TRACE(stray);
        Ic821Radio& ic = driver(radioIc910, 1);
        ic.setRxFrequency(435850000.0);
        run(ic);
        ic.setTxFrequency(145950000.0);
        connection.line().send(std::string(stray, '\xFC'));
        EXPECT_LE(ticksUntilReady(ic, 120), 3 * civ::replyTicks);
        const std::vector<Bytes> frames = sent();
        EXPECT_EQ(frames.size(), 2u); // band, frequency
        EXPECT_EQ(frames.back(), frequency(145950000));
        EXPECT_EQ(radio.subBand().hz, 145950000u);
        drivers.clear();
    }
}

} // namespace
