// The simulated radios that never answer: the FT-736's five-byte commands and its dials, and the
// microphone-button radio's count of button presses.
#include "sim/Ft736Simulator.h"
#include "sim/MicButtonSimulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::Ft736Simulator;

void send(Ft736Simulator& radio, const std::vector<uint8_t>& bytes) {
    for (const uint8_t b : bytes) {
        radio.receive(b);
    }
}

TEST(Ft736Simulator, TakesCommandsOnlyWithCatOnAndShowsItsDials) {
    Ft736Simulator radio;
    send(radio, {0x14, 0x59, 0x00, 0x00, 0x01}); // before CAT on: not taken
    EXPECT_EQ(radio.view(), "CAT off");
    EXPECT_TRUE(radio.frames().empty());
    send(radio, {0, 0, 0, 0, 0x00, 0x43, 0x58, 0x50, 0x00, 0x01, 0x08, 0, 0, 0, 0x07});
    EXPECT_EQ(radio.view(), "rx 435.850000 FM | tx 435.850000 FM");
    send(radio, {0, 0, 0, 0, 0x0E, 0xC9, 0x60, 0x01, 0x20, 0x1E, 0x00, 0, 0, 0, 0x17});
    send(radio, {0x14, 0x59, 0x00, 0x00, 0x2E, 0x02, 0, 0, 0, 0x27});
    // The 1.2 GHz band arrives with 12 in the first digit.
    EXPECT_EQ(radio.view(), "rx 1296.001200 LSB | tx 145.900000 CW SAT");
    EXPECT_EQ(radio.frames().size(), 8u);

    radio.setPowered(false);
    EXPECT_EQ(radio.view(), "off");
    send(radio, {0, 0, 0, 0, 0x00});
    radio.setPowered(true);
    EXPECT_EQ(radio.view(), "CAT off");
    EXPECT_FALSE(radio.satellite());
}

TEST(Ft736Simulator, TakesOnlyTheModesTheRadioHas) {
    struct Case {
        uint8_t modeByte;
        const char* shown;
    };
    const Case cases[] = {
        {0x00, "LSB"},  {0x01, "USB"},  {0x02, "CW"},   {0x08, "FM"},   {0x88, "FM-N"},
        {0x82, "CW-N"}, {0x04, "CW-N"}, {0x03, "CW-N"}, {0x81, "CW-N"}, {0x89, "CW-N"},
    };
    Ft736Simulator radio;
    send(radio, {0, 0, 0, 0, 0x00});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeByte);
        send(radio, {c.modeByte, 0, 0, 0, 0x07});
        EXPECT_EQ(radio.view(),
                  std::string("rx 145.900000 ") + c.shown + " | tx 145.900000 " + c.shown);
    }
}

TEST(MicButtonSimulator, EachPressOfOneButtonIsAStep) {
    sim::MicButtonSimulator radio(145900000, 100);
    for (const uint8_t lines : {0x01, 0x01, 0x00, 0x05, 0x04, 0x02, 0x00, 0x03, 0x00, 0x01}) {
        radio.dataLines(lines);
    }
    // Up held over two writes is one press; both buttons at once are none.
    EXPECT_EQ(radio.ups(), 3);
    EXPECT_EQ(radio.downs(), 1);
    EXPECT_EQ(radio.hz(), 145900200u);
    EXPECT_EQ(radio.view(), "145.900200 up 3 down 1");
}

} // namespace
