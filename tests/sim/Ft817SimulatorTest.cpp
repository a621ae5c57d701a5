/*
 * Sends the radio groups of five-byte commands and compares all their answers, joined in
 * hexadecimal. Unlike a radio that takes settings silently, this one acknowledges them with a zero
 * byte, which therefore stands before the data of a read in the same group. Cases in a table run
 * on one radio and depend on those before them.
 */
#include "sim/Ft817Simulator.h"

#include "tests/sim/CatBytes.h"
#include "tests/sim/SimulatorFixture.h"

#include <gtest/gtest.h>

namespace {

using cat::bytes;
using cat::hex;
using sim::Ft817Simulator;

class Ft817SimulatorTest : public SimulatorFixture<Ft817Simulator> {
protected:
    Ft817SimulatorTest() {
        radio.setDial({{145900000, Ft817Simulator::modeFm}, {435800000, Ft817Simulator::modeUsb}});
    }
    std::string command(std::string_view frames) { return hex(send(bytes(frames))); }
};

TEST_F(Ft817SimulatorTest, AnswersEveryCommandWithAByte) {
    struct Case {
        const char* frames;
        const char* reply;
    };
    // Frequencies are decimal pairs of 10 Hz, highest first: 43 58 01 00 is 435.801 MHz. Mode 05
    // is acknowledged but not taken, so the next read still shows 0C. Command 81 switches to the
    // other VFO.
    const Case cases[] = {
        {"00 00 00 00 03", "14 59 00 00 08"},
        {"00 00 00 00 F7", "FF"},
        {"43 58 01 00 01", "00"},
        {"0C 00 00 00 07", "00"},
        {"00 00 00 00 03", "43 58 01 00 0C"},
        {"05 00 00 00 07 | 00 00 00 00 03", "00 43 58 01 00 0C"}, // no such mode
        {"00 00 00 00 81 | 00 00 00 00 03", "00 43 58 00 00 01"},
        {"00 00 00 00 02 | 00 00 00 00 82 | 00 00 00 00 55", "00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(command(c.frames), c.reply);
    }
}

// Two bytes of memory from the address in P1 and P2: the VFO in use at 55h, split at 7Ah.
TEST_F(Ft817SimulatorTest, MemoryReadShowsTheVfoAndSplitAndTheKeyShowsInTheStatus) {
    struct Case {
        const char* frames;
        const char* reply;
    };
    // A read at 54h returns 54h and 55h, so VFO B shows as 01 in the second byte. Address 155h
    // reads zero although B is in use, which proves that P1 counts. The keyed status goes from 0F
    // to 2F when 82 turns split off.
    const Case cases[] = {
        {"00 54 00 00 BB", "00 00"},
        {"00 55 00 00 BB", "00 00"},
        {"00 79 00 00 BB", "00 00"},
        {"00 00 00 00 81 | 00 54 00 00 BB", "00 00 01"},
        {"00 00 00 00 02 | 00 79 00 00 BB", "00 00 80"},
        {"00 7A 00 00 BB", "80 00"},
        {"01 55 00 00 BB", "00 00"},
        {"00 00 00 00 81 | 00 54 00 00 BB", "00 00 00"},
        {"00 00 00 00 E7", "80"},
        {"00 00 00 00 08 | 00 00 00 00 F7", "00 0F"},
        {"00 00 00 00 82 | 00 00 00 00 F7", "00 2F"},
        {"00 00 00 00 88 | 00 00 00 00 F7", "00 FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(command(c.frames), c.reply);
    }
}

TEST_F(Ft817SimulatorTest, SplitTransmitsOnTheOtherVfo) {
    send(bytes("00 00 00 00 02"));
    EXPECT_EQ(radio.view(), "A 145.900000 FM | B 435.800000 USB | rx A tx B SPLIT");
    // Split is on and A receives, so the transmit dial moves B.
    radio.turnTransmitDial(500);
    EXPECT_EQ(radio.dial().b.hz, 435800500u);
    radio.key(true);
    // While transmitting, the read shows the transmitting VFO and the status is not 0xFF.
    EXPECT_EQ(command("00 00 00 00 03 | 00 00 00 00 F7"), "43 58 00 50 01 0F");
    radio.powerCycle();
    EXPECT_FALSE(radio.dial().split);
}

} // namespace
