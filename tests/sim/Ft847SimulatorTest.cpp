/*
 * Sends five-byte commands to a radio that ignores them until CAT is switched on, and compares its
 * joined answers in hexadecimal. Settings bring no reply, so their effect shows in later reads, in
 * the panel or in the view. The high digit of the command picks the VFO: 03 reads main, 13
 * satellite receive and 23 satellite transmit. State carries over between the cases of a table.
 */
#include "sim/Ft847Simulator.h"

#include "tests/sim/CatBytes.h"
#include "tests/sim/SimulatorFixture.h"

#include <gtest/gtest.h>

namespace {

using cat::bytes;
using cat::hex;
using sim::Ft847Simulator;

class Ft847SimulatorTest : public SimulatorFixture<Ft847Simulator> {
protected:
    Ft847SimulatorTest() {
        radio.setPanel({{145900000, Ft847Simulator::modeUsb},
                        {435850000, Ft847Simulator::modeCw | Ft847Simulator::narrow},
                        {145950000, Ft847Simulator::modeLsb}});
    }
    std::string command(std::string_view frames) { return hex(send(bytes(frames))); }
};

TEST_F(Ft847SimulatorTest, AnswersReadsOfTheVfosThatWorkNow) {
    struct Case {
        const char* frames;
        const char* reply;
    };
    // A3 is not a pair of decimal digits and 09 is no mode, so both are ignored. In satellite mode
    // main can still be read, but setting it to 145.0 MHz has no effect. The 82 read from the
    // receive VFO is CW with the narrow bit.
    const Case cases[] = {
        {"00 00 00 00 03", ""}, // CAT is off
        {"00 00 00 00 00 | 00 00 00 00 03", "14 59 00 00 01"},
        {"00 00 00 00 13", ""}, // not in satellite mode
        {"43 58 00 00 01 | 08 00 00 00 07 | 00 00 00 00 03", "43 58 00 00 08"},
        {"A3 58 00 00 01 | 09 00 00 00 07 | 00 00 00 00 03", "43 58 00 00 08"}, // not taken
        {"00 00 00 00 4E | 00 00 00 00 03", "43 58 00 00 08"}, // main VFO as it was
        {"14 50 00 00 01 | 00 00 00 00 03", "43 58 00 00 08"},
        {"00 00 00 00 13 | 00 00 00 00 23", "43 58 50 00 82 14 59 50 00 00"},
        {"14 59 12 34 21 | 88 00 00 00 27 | 00 00 00 00 23", "14 59 12 34 88"},
        {"00 00 00 00 8E | 00 00 00 00 03", "43 58 00 00 08"},
        {"00 00 00 00 80 | 00 00 00 00 03", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(command(c.frames), c.reply);
    }
}

TEST_F(Ft847SimulatorTest, StatusReadsFollowTheKey) {
    struct Case {
        const char* frames;
        const char* reply;
        bool transmitting;
    };
    // Keying on with 08 and off with 88 brings no reply; the 01 before 88 makes no difference.
    const Case cases[] = {
        {"00 00 00 00 F7 | 00 00 00 00 E7", "FF 80", false},
        {"00 00 00 00 08 | 00 00 00 00 F7", "0F", true},
        {"00 00 00 01 88 | 00 00 00 00 F7", "FF", false},
    };
    EXPECT_EQ(command("00 00 00 00 F7"), ""); // CAT is off
    send(bytes("00 00 00 00 00"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(command(c.frames), c.reply);
        EXPECT_EQ(radio.transmitting(), c.transmitting);
    }
}

TEST_F(Ft847SimulatorTest, DialsMoveTheVfosOfTheMode) {
    // The dial works with CAT still off, and turns main until satellite mode is on.
    radio.turnDial(100);
    EXPECT_EQ(radio.panel().main.hz, 145900100u);
    send(bytes("00 00 00 00 00 | 00 00 00 00 4E"));
    radio.turnDial(-1000);
    radio.turnTransmitDial(700);
    EXPECT_EQ(radio.panel().satelliteRx.hz, 435849000u);
    EXPECT_EQ(radio.panel().satelliteTx.hz, 145950700u);
    EXPECT_EQ(radio.view(), "MAIN 145.900100 USB | RX 435.849000 CW-N | TX 145.950700 LSB CAT SAT");

    // Switched off and on, it has forgotten CAT and satellite mode.
    radio.powerCycle();
    EXPECT_EQ(command("00 00 00 00 13"), "");
    // Checked on its own, because the silence above would follow from CAT being off alone.
    EXPECT_FALSE(radio.satellite());
}

} // namespace
