/*
 * Checks the satellite mode, dial lock and refusals of one simulated model through command text
 * and panel turns. SA commands switch the mode and the side that mode commands act on, and the
 * tests then read the dials to see which VFO moved. State carries over within a test, so the order
 * of commands matters.
 */
#include "sim/Ts2000Simulator.h"

#include "tests/sim/SimulatorFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sim::KenwoodSimulator;
using sim::Ts2000Simulator;

class Ts2000SimulatorTest : public SimulatorFixture<Ts2000Simulator> {
protected:
    Ts2000SimulatorTest() {
        KenwoodSimulator::Dial dial;
        dial.a = {435800000, '2'};
        dial.b = {145900000, '2'};
        radio.setDial(dial);
    }
};

TEST_F(Ts2000SimulatorTest, AnswersHaveTheirKnownLengths) {
    struct Case {
        const char* command;
        const char* reply;
    };
    // One radio runs all rows: the SA1010000 of the second row is what SA; reports later. Wrong
    // lengths (SA101, SA10100002) and a digit out of range (SA1010002) are refused.
    const Case cases[] = {
        {" ;", "?;"},
        {"SA1010000;XT0;RT0;FA;FB;", "FA00435800000;FB00145900000;"},
        {"FA;MD;", "FA00435800000;MD2;"},
        {"FB;", "FB00145900000;"},
        {"SA;", "SA1010000;"},
        {"SA0000000;FR0;FT0;XT0;RT0;", ""},
        {"LK21;LK00;", ""},
        {"SA101;", "?;"},
        {"SA10100002;", "?;"},
        {"SA1010002;", "?;"},
        {"LK3;", "?;"},
        {"LK31;", "?;"},
        {"XT2;", "?;"},
        {"RT;", "?;"},
        {"MD0;", "?;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(send(c.command), c.reply);
    }
}

TEST_F(Ts2000SimulatorTest, SatelliteModeReceivesOnAAndTransmitsOnB) {
    send("SA1010000;");
    ASSERT_TRUE(radio.satellite());
    EXPECT_EQ(radio.dial().receiveVfo, 0);
    EXPECT_EQ(radio.dial().transmitVfo, 1);

    // The panel takes the transmit side for the mode, then gives it back.
    EXPECT_EQ(send("LK21;SA1011000;MD1;SA1010000;LK00;"), "");
    // While the fourth SA digit was 1, MD1 went to B; A keeps its 2.
    EXPECT_EQ(radio.dial().a.mode, '2');
    EXPECT_EQ(radio.dial().b.mode, '1');
    EXPECT_EQ(send("MD;"), "MD2;");

    // Each dial moves its own VFO: A 435800000 - 2000, B 145900000 + 300.
    radio.turnDial(-2000);
    radio.turnTransmitDial(300);
    EXPECT_EQ(send("FA;FB;"), "FA00435798000;FB00145900300;");
}

TEST_F(Ts2000SimulatorTest, LockedDialDoesNotTurn) {
    send("SA1010000;LK21;");
    // The turn is lost, not saved up: after the unlock, one more turn gives 435801000, not
    // 435802000.
    radio.turnDial(1000);
    EXPECT_EQ(radio.dial().a.hz, 435800000u);
    send("LK00;");
    radio.turnDial(1000);
    EXPECT_EQ(radio.dial().a.hz, 435801000u);
}

TEST_F(Ts2000SimulatorTest, LeavingSatelliteModeKeepsTheVfosForTheCommonText) {
    send("SA1010000;SA0000000;FR0;FT0;");
    EXPECT_FALSE(radio.satellite());
    EXPECT_EQ(radio.dial().receiveVfo, 0);
    EXPECT_EQ(radio.dial().transmitVfo, 0);
    // Both sides are on A now, so even the transmit dial moves A.
    radio.turnTransmitDial(100);
    EXPECT_EQ(radio.dial().a.hz, 435800100u);
}

} // namespace
