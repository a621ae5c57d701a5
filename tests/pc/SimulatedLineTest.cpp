// A simulated device on a UART's line: timing at the device's speed, and garbage when the port
// and the device disagree on speed or framing.
#include "pc/SimulatedLine.h"
#include "pc/Machine.h"
#include "pc/Uart.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::LineSettings;
using pc::Uart;

constexpr std::string_view sample = "FA00145900000;IF;?;";

TEST(ReceiveFrame, AgreeingSettingsPassEveryByte) {
    for (const LineSettings s : {LineSettings::of(4800, 0x07), LineSettings::of(9600, 0x1A)}) {
        for (int b = 0; b < 256; ++b) {
            // Keeps the bits that the frame can carry. With 7 data bits the mask is 0x7F, so 200
            // is sent as 72; with 8 the value is unchanged.
            const uint8_t data = static_cast<uint8_t>(b & ((1 << s.dataBits()) - 1));
            const pc::ReceivedCharacter c = receiveFrame(data, s, s);
            EXPECT_EQ(c.byte, data);
            EXPECT_FALSE(c.framingError);
            EXPECT_FALSE(c.parityError);
        }
    }
}

TEST(ReceiveFrame, DisagreeingSettingsGiveGarbage) {
    const LineSettings port = LineSettings::of(4800, 0x07);
    // The others differ from this in one respect each: twice the speed, a quarter of it, or the
    // same speed with another framing.
    const LineSettings others[] = {LineSettings::of(9600, 0x07), LineSettings::of(1200, 0x07),
                                   LineSettings::of(4800, 0x1A)};
    for (const LineSettings& device : others) {
        SCOPED_TRACE(device.baud());
        std::string received;
        for (const char ch : sample) {
            received.push_back(
                static_cast<char>(receiveFrame(static_cast<uint8_t>(ch), device, port).byte));
        }
        // Compares whole strings, since a single character may come through a mismatch unharmed.
        EXPECT_NE(received, sample);
    }
}

class SimulatedLineTest : public testing::Test {
protected:
    // Sets the port to 4800 8N2 whatever the device uses, so a test makes the two disagree through
    // its argument. The line is made first because the UART is built on it.
    void connect(const LineSettings& device) {
        line = std::make_unique<pc::SimulatedLine>(machine.events(), device,
                                                   [this](uint8_t b) { atDevice.push_back(b); });
        uart = std::make_unique<Uart>(machine, 0x2F8, 3, *line);
        // Bit 7 of the line control register turns 0x2F8 and 0x2F9 into the divisor. Here that is
        // 24, and 115200 / 24 = 4800.
        machine.bus().out(0x2FB, 0x80);
        machine.bus().out(0x2F8, 24); // 4800 bit/s
        machine.bus().out(0x2F9, 0);
        // Also clears bit 7, so that 0x2F8 carries characters again.
        machine.bus().out(0x2FB, 0x07); // 8N2
    }
    // Reads each character as it arrives, as an interrupt handler would.
    std::string collect(pc::Time duration) {
        std::string got;
        const pc::Time end = machine.events().now() + duration;
        while (machine.events().runNext(end)) {
            // Looked at after each event, so a character is taken before the next can overrun it.
            if (uart->holdsUnreadByte()) {
                got.push_back(static_cast<char>(machine.bus().in(0x2F8)));
            }
        }
        // The last event may lie before the end. Moving the clock on makes successive calls add up
        // without a gap.
        machine.events().setNow(end);
        return got;
    }

    pc::Machine machine;
    std::string atDevice;
    // Declared before uart, so that the UART, which refers to the line, is destroyed first.
    std::unique_ptr<pc::SimulatedLine> line;
    std::unique_ptr<Uart> uart;
};

TEST_F(SimulatedLineTest, DeviceCharactersArriveOneDeviceFrameApart) {
    const LineSettings device = LineSettings::of(4800, 0x07);
    connect(device);
    line->send("FA;");
    // One unit short of three frames, the third character is still on its way; the one unit more
    // in the next call completes it.
    EXPECT_EQ(collect(3 * device.characterTime() - 1), "FA");
    EXPECT_EQ(collect(1), ";");
}

TEST_F(SimulatedLineTest, PortAndDeviceAtDifferentSpeedsGarbleBothWays) {
    connect(LineSettings::of(9600, 0x07));
    line->send(sample);
    EXPECT_NE(collect(pc::pitHz), sample);
    for (const char c : sample) {
        machine.bus().out(0x2F8, static_cast<uint8_t>(c));
        // Gives the character time to leave before the next is written. What the port receives
        // meanwhile is ignored.
        collect(pc::pitHz / 100);
    }
    EXPECT_NE(atDevice, sample);
    // Garbled, but still one byte at the device for each one sent.
    EXPECT_EQ(atDevice.size(), sample.size());
}

} // namespace
