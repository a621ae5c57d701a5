/*
 * Writes text and numbers through the console and compares the exact characters that come out. The
 * scratch context collects them, and each check takes what has gathered since the last one, so
 * leftovers from one case would fail the next.
 */
#include "resident/DebugConsole.h"

#include "pc/host/ScratchContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

class DebugConsoleTest : public testing::Test {
protected:
    pc::host::ScratchContext caller;
    DebugConsole console;
};

TEST_F(DebugConsoleTest, TextGoesOutWithCarriageReturnBeforeEachLineFeed) {
    struct Case {
        const char* text;
        std::string screen;
    };
    for (const Case& c :
         {Case{"AB\nC", "AB\r\nC"}, Case{"\n\n", "\r\n\r\n"}, Case{"", ""}, Case{nullptr, ""}}) {
        console.writeText(c.text);
        EXPECT_EQ(caller.takeConsole(), c.screen) << (c.text ? c.text : "null");
    }
}

TEST_F(DebugConsoleTest, NumbersInHexadecimalAndSignedDecimal) {
    struct Case {
        bool hex;
        // Wide enough for both ranges in the table: unsigned up to 0xFFFF and signed down to
        // INT32_MIN. The casts below narrow it again.
        int64_t value;
        std::string screen;
    };
    const Case cases[] = {
        {true, 0, "0x0"},
        {true, 0xFFFF, "0xffff"},
        {true, 0x0A0, "0xa0"},
        {false, 0, "0"},
        {false, -5, "-5"},
        {false, 1234567, "1234567"},
        {false, INT32_MAX, "2147483647"},
        {false, INT32_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        if (c.hex) {
            console.writeHex(static_cast<uint16_t>(c.value));
        } else {
            console.writeLong(static_cast<int32_t>(c.value));
        }
        EXPECT_EQ(caller.takeConsole(), c.screen);
    }
}

TEST_F(DebugConsoleTest, WritesChainAndStopWhileDisabled) {
    // The writers put nothing between values, so 0x3f8 followed by -1 reads "0x3f8-1".
    console.writeText("Software Version ").writeText("1.10\n").writeHex(0x3f8).writeLong(-1);
    EXPECT_EQ(caller.takeConsole(), "Software Version 1.10\r\n0x3f8-1");

    // Zero silences all three writers, yet they still return the console, so a chain keeps
    // working.
    console.enabled = 0;
    console.writeText("text").writeHex(1).writeLong(2);
    EXPECT_EQ(caller.takeConsole(), "");
}

} // namespace
