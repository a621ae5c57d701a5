/*
 * Sends five-byte commands, the command in the last byte and its parameters before it, and
 * compares the answers in hexadecimal. Reads are answered and settings are taken in silence, so a
 * setting is checked by a later read. Within a test the radio keeps its state from case to case,
 * which makes the order of a table part of its meaning.
 */
#include "sim/Ft100Simulator.h"

#include "tests/sim/CatBytes.h"
#include "tests/sim/SimulatorFixture.h"

#include <gtest/gtest.h>

namespace {

using cat::bytes;
using cat::hex;
using sim::Ft100Simulator;

class Ft100SimulatorTest : public SimulatorFixture<Ft100Simulator> {
protected:
    Ft100SimulatorTest() {
        radio.setDial({{145900960, Ft100Simulator::modeFm}, {435800000, Ft100Simulator::modeUsb}});
    }
    // The first `length` bytes of the answer.
    std::string command(std::string_view frames, std::size_t length = 6) {
        // Cutting the answer short hides its true length, so the full sizes of the status and the
        // record are checked separately.
        return hex(send(bytes(frames)).substr(0, length));
    }
};

TEST_F(Ft100SimulatorTest, AnswersOnlyItsReads) {
    struct Case {
        const char* frames;
        const char* reply;
    };
    // The record holds the frequency in bytes two to five and the mode in the sixth. Setting it
    // uses decimal pairs of 10 Hz, lowest first: 00 00 59 14 is 145.9 MHz, or 116,720,000 counts,
    // read back as 06 F5 01 80. The last case returns to VFO A and turns split on.
    const Case cases[] = {
        {"00 00 00 00 10", "0A 06 F5 04 80 06"}, // 116,720,768 counts of 1.25 Hz
        {"00 00 00 00 F7", "00 00 00 00 00 00"},
        {"00 00 59 14 0A | 00 00 00 01 0C", ""},
        {"00 00 00 00 10", "0A 06 F5 01 80 01"},
        {"00 00 00 01 05 | 00 00 00 00 10", "0B 14 C7 D3 00 01"},
        {"00 00 00 00 05 | 00 00 00 01 01", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(command(c.frames), c.reply);
    }
    EXPECT_EQ(send(bytes("00 00 00 00 F7")).size(), Ft100Simulator::statusLength);
    EXPECT_EQ(send(bytes("00 00 00 00 10")).size(), Ft100Simulator::recordLength);
    EXPECT_TRUE(radio.dial().split);
}

// The flags: split in bit 0 and transmitting in bit 7 of the first byte, VFO B in bit 2 of the
// second; asked for with any other P4 the radio says nothing.
TEST_F(Ft100SimulatorTest, FlagsShowSplitTheKeyAndTheVfoInUse) {
    struct Case {
        const char* frames;
        const char* flags;
    };
    const Case cases[] = {
        {"00 00 00 01 FA", "00 00 00 00 00 00 00 00"},
        {"00 00 00 00 FA", ""},
        {"00 00 00 01 01 | 00 00 00 01 FA", "01 00 00 00 00 00 00 00"},
        {"00 00 00 01 05 | 00 00 00 01 FA", "01 04 00 00 00 00 00 00"},
        {"00 00 00 01 0F | 00 00 00 01 FA", "81 04 00 00 00 00 00 00"},
        {"00 00 00 00 0F | 00 00 00 00 01 | 00 00 00 00 05 | 00 00 00 01 FA",
         "00 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // One byte more than the flags is let through, so an answer that is too long fails.
        EXPECT_EQ(command(c.frames, Ft100Simulator::flagsLength + 1), c.flags);
    }
}

TEST_F(Ft100SimulatorTest, StatusMarksTransmissionAndTheRecordShowsTheTransmitVfo) {
    send(bytes("00 00 00 01 01"));
    radio.key(true);
    EXPECT_EQ(command("00 00 00 00 F7", 1), "38");
    // Split with A receiving: while keyed, the record shows B, 348,640,000 counts or 435.8 MHz.
    EXPECT_EQ(command("00 00 00 00 10"), "0B 14 C7 D3 00 01");
    EXPECT_EQ(radio.view(), "A 145.900960 FM | B 435.800000 USB | rx A tx B SPLIT TRANSMIT");
}

} // namespace
