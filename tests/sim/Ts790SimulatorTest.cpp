/*
 * Exercises a simulated radio with two bands, each holding its own pair of VFOs. DC picks the band
 * that commands act on and FN the VFO within it, and the tests check that settings, status records
 * and dial turns land on the right one of the four. Keying switches the status record to the
 * transmit band without moving that control.
 */
#include "sim/Ts790Simulator.h"

#include "tests/sim/SimulatorFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sim::KenwoodSimulator;
using sim::Ts790Simulator;

class Ts790SimulatorTest : public SimulatorFixture<Ts790Simulator> {
protected:
    // Four different frequencies show which band and VFO an answer came from.
    Ts790SimulatorTest() {
        KenwoodSimulator::Dial vhf;
        vhf.a = {145800000, '4'};
        vhf.b = {145900000, '2'};
        KenwoodSimulator::Dial uhf;
        uhf.a = {435950000, '2'};
        uhf.b = {435000000, '1'};
        radio.setBand(Ts790Simulator::transmitBand, vhf);
        radio.setBand(Ts790Simulator::receiveBand, uhf);
    }
};

TEST_F(Ts790SimulatorTest, CommandsActOnTheControlledBandAndItsChosenVfo) {
    // FA and FB name their VFO, but MD follows FN: MD3 lands on the first band's B, and MD1 on the
    // second band's A.
    EXPECT_EQ(send("DC0;FN1;FB00145912300;MD3;DC1;FN0;FA00435960000;MD1;"), "");
    EXPECT_EQ(radio.controlledBand(), Ts790Simulator::receiveBand);
    const auto& vhf = radio.band(Ts790Simulator::transmitBand);
    const auto& uhf = radio.band(Ts790Simulator::receiveBand);
    EXPECT_EQ(vhf.a, (KenwoodSimulator::Vfo{145800000, '4'}));
    EXPECT_EQ(vhf.b, (KenwoodSimulator::Vfo{145912300, '3'}));
    EXPECT_EQ(uhf.a, (KenwoodSimulator::Vfo{435960000, '1'}));
    EXPECT_EQ(uhf.b, (KenwoodSimulator::Vfo{435000000, '1'}));
    // Each band remembers its FN choice: back on DC0, FA; reads A while MD; answers 3, the mode of
    // B.
    EXPECT_EQ(send("FA;MD;DC0;FA;MD;"), "FA00435960000;MD1;FA00145800000;MD3;");
}

TEST_F(Ts790SimulatorTest, RefusesWhatTheRadioDoesNotHave) {
    // FR1, FT1 and FS0, which the base model takes, are refused here.
    for (const char* command :
         {"MD5;", "MD0;", "DC2;", "FN;", "LK2;", "ST;", "FR1;", "FT1;", "FS0;", "IF0;", " ;"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(send(command), "?;");
    }
    EXPECT_EQ(send("ST0;LK0;"), "");
}

TEST_F(Ts790SimulatorTest, StatusRecordShowsTheReceiveSideWithABlankColumn23) {
    send("DC1;FN0;");
    const std::string record = send("IF;");
    ASSERT_EQ(record.size(), 38u);
    EXPECT_EQ(record.substr(0, 13), "IF00435950000");
    EXPECT_EQ(record[23], ' ');
    EXPECT_EQ(record[28], '0');
    EXPECT_EQ(record[29], '2');
    EXPECT_EQ(record.back(), ';');
}

TEST_F(Ts790SimulatorTest, StatusRecordShowsTheTransmitSideWhileKeyed) {
    // Leaves the transmit band on B but control on the receive band, so the keyed record cannot
    // simply follow the controlled band. It shows 145900000 + 5000.
    send("DC0;FN1;DC1;FN0;");
    radio.key(true);
    radio.turnTransmitDial(5000);
    const std::string record = send("IF;");
    ASSERT_EQ(record.size(), 38u);
    EXPECT_EQ(record.substr(0, 13), "IF00145905000");
    EXPECT_NE(record[23], ' ');
    EXPECT_EQ(record[28], '1');
    EXPECT_EQ(record[29], '2');
    EXPECT_EQ(radio.controlledBand(), Ts790Simulator::receiveBand);

    radio.key(false);
    EXPECT_EQ(send("IF;").substr(0, 13), "IF00435950000");
}

TEST_F(Ts790SimulatorTest, LockedDialDoesNotTurn) {
    send("DC1;FN0;LK1;");
    radio.turnDial(1000);
    EXPECT_EQ(radio.band(Ts790Simulator::receiveBand).a.hz, 435950000u);
    send("LK0;");
    radio.turnDial(1000);
    EXPECT_EQ(radio.band(Ts790Simulator::receiveBand).a.hz, 435951000u);
    // Turning the dial on the controlled band must leave the other band where it was.
    EXPECT_EQ(radio.band(Ts790Simulator::transmitBand).a.hz, 145800000u);
}

} // namespace
