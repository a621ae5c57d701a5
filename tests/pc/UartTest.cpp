// The UART's registers as its driver sees them through the I/O bus, its interrupt line to the
// controller, and its character timing in virtual time.
#include "pc/Uart.h"
#include "pc/Machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pc::Uart;
using pc::UartLine;

class RecordingLine : public UartLine {
public:
    void transmit(uint8_t byte) override { sent.push_back({byte, clock->now()}); }
    void setSettings(const pc::LineSettings& s) override { settings = s; }
    void setModemControl(bool d, bool r) override {
        dtr = d;
        rts = r;
    }
    uint8_t modemStatus() const override { return status; }
    bool pacesItself() const override { return paces; }

    struct Sent {
        uint8_t byte;
        pc::Time at;
    };
    const pc::EventQueue* clock = nullptr;
    std::vector<Sent> sent;
    pc::LineSettings settings{};
    bool dtr = false;
    bool rts = false;
    uint8_t status = 0;
    bool paces = false;
};

constexpr uint16_t base = 0x3F8;
constexpr uint8_t irq = 4;

class UartTest : public testing::Test {
protected:
    UartTest() { line.clock = &machine.events(); }

    uint8_t in(uint16_t offset) { return machine.bus().in(base + offset); }
    void out(uint16_t offset, uint8_t value) { machine.bus().out(base + offset, value); }
    void program(uint16_t divisor, uint8_t lcr) {
        out(Uart::lineControl, Uart::divisorLatchAccess);
        out(Uart::data, static_cast<uint8_t>(divisor));
        out(Uart::interruptEnable, static_cast<uint8_t>(divisor >> 8));
        out(Uart::lineControl, lcr);
    }
    bool requested() { return machine.pics().master().irr() & (1 << irq); }

    pc::Machine machine;
    RecordingLine line;
    Uart uart{machine, base, irq, line};
};

TEST_F(UartTest, DivisorLatchAndFramingBecomeTheLinesSettings) {
    program(0x0180, 0x07);
    EXPECT_EQ(line.settings.divisor, 0x0180);
    EXPECT_EQ(line.settings.lcr, 0x07);
    EXPECT_EQ(line.settings.baud(), 300u);
    EXPECT_EQ(line.settings.frameBits(), 11);

    // With DLAB on, offsets 0 and 1 are the latch; with it off, IER and the data registers.
    out(Uart::lineControl, 0x87);
    EXPECT_EQ(in(Uart::data), 0x80);
    EXPECT_EQ(in(Uart::interruptEnable), 0x01);
    out(Uart::lineControl, 0x07);
    out(Uart::interruptEnable, 0xFF);
    EXPECT_EQ(in(Uart::interruptEnable), 0x0F);
    EXPECT_EQ(line.settings.divisor, 0x0180);

    out(Uart::scratch, 0xA5);
    EXPECT_EQ(in(Uart::scratch), 0xA5);
    out(Uart::modemControl, Uart::dtr | Uart::rts | Uart::out2);
    EXPECT_TRUE(line.dtr);
    EXPECT_TRUE(line.rts);
}

// All four causes at once are reported highest first, and each goes away only by its own action.
TEST_F(UartTest, IdentificationFollowsPriorityAndEachCauseClearsItsOwnWay) {
    out(Uart::interruptEnable, 0x0F); // holding register empty: the transmit cause is raised
    uart.receive('x');
    uart.receive('y'); // overrun
    line.status = UartLine::clearToSend;
    uart.modemStatusChanged();

    EXPECT_EQ(in(Uart::interruptId), Uart::lineStatusId);
    EXPECT_EQ(in(Uart::interruptId), Uart::lineStatusId);
    EXPECT_TRUE(in(Uart::lineStatus)&Uart::overrunError);
    EXPECT_FALSE(in(Uart::lineStatus)&Uart::overrunError);

    EXPECT_EQ(in(Uart::interruptId), Uart::receivedDataId);
    EXPECT_EQ(in(Uart::data), 'y');

    EXPECT_EQ(in(Uart::interruptId), Uart::transmitterEmptyId); // this read clears it
    EXPECT_EQ(in(Uart::interruptId), Uart::modemStatusId);
    EXPECT_EQ(in(Uart::modemStatus), UartLine::clearToSend | 0x01); // CTS with its delta
    EXPECT_EQ(in(Uart::interruptId), Uart::noInterruptId);
    EXPECT_EQ(in(Uart::modemStatus), UartLine::clearToSend);
}

TEST_F(UartTest, EnablingTransmitInterruptWhileIdleRaisesItOnce) {
    out(Uart::interruptEnable, Uart::transmitterEmptyInterrupt);
    EXPECT_EQ(in(Uart::interruptId), Uart::transmitterEmptyId);
    EXPECT_EQ(in(Uart::interruptId), Uart::noInterruptId);
    // Writing the enable again while it is on raises nothing; turning it off and on does.
    out(Uart::interruptEnable, Uart::transmitterEmptyInterrupt);
    EXPECT_EQ(in(Uart::interruptId), Uart::noInterruptId);
    out(Uart::interruptEnable, 0);
    out(Uart::interruptEnable, Uart::transmitterEmptyInterrupt);
    EXPECT_EQ(in(Uart::interruptId), Uart::transmitterEmptyId);
}

// 4800 bit/s with 11-bit frames: a character every 2.29 ms. The first byte passes to the shift
// register at once, so the holding register is free for a second byte, which waits its turn.
TEST_F(UartTest, CharactersLeaveOneFrameTimeApart) {
    program(24, 0x07);
    const pc::Time frame = line.settings.characterTime();
    EXPECT_EQ(frame, 11u * 24 * pc::pitHz / 115200);
    out(Uart::interruptEnable, Uart::transmitterEmptyInterrupt);
    in(Uart::interruptId);

    out(Uart::data, 'A');
    EXPECT_EQ(in(Uart::interruptId), Uart::transmitterEmptyId);
    out(Uart::data, 'B');
    EXPECT_EQ(in(Uart::lineStatus) & (Uart::holdingEmpty | Uart::transmitterEmpty), 0);
    EXPECT_EQ(in(Uart::interruptId), Uart::noInterruptId);

    machine.advance(frame);
    ASSERT_EQ(line.sent.size(), 1u);
    EXPECT_EQ(line.sent[0].byte, 'A');
    EXPECT_EQ(in(Uart::interruptId), Uart::transmitterEmptyId); // B moved on
    machine.advance(frame);
    ASSERT_EQ(line.sent.size(), 2u);
    EXPECT_EQ(line.sent[1].byte, 'B');
    EXPECT_EQ(line.sent[1].at - line.sent[0].at, frame);
    EXPECT_TRUE(in(Uart::lineStatus)&Uart::transmitterEmpty);
}

// A tty sends at the baud rate itself: each byte reaches it as it is written, and the
// transmitter is empty again at once, so a driver's whole ring goes in one pass of its handler.
TEST_F(UartTest, LineThatPacesItselfTakesEachCharacterAsItIsWritten) {
    line.paces = true;
    program(24, 0x07);
    out(Uart::interruptEnable, Uart::transmitterEmptyInterrupt);
    in(Uart::interruptId);
    const pc::Time start = machine.events().now();
    const std::size_t eventsBefore = machine.events().pending();

    for (const char c : {'A', 'B', 'C'}) {
        out(Uart::data, static_cast<uint8_t>(c));
        EXPECT_EQ(in(Uart::lineStatus) & (Uart::holdingEmpty | Uart::transmitterEmpty),
                  Uart::holdingEmpty | Uart::transmitterEmpty);
        EXPECT_EQ(in(Uart::interruptId), Uart::transmitterEmptyId);
    }
    ASSERT_EQ(line.sent.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(line.sent[i].byte, "ABC"[i]);
        EXPECT_EQ(line.sent[i].at, start);
    }
    EXPECT_EQ(machine.events().pending(), eventsBefore); // no frame left to time
}

TEST_F(UartTest, InterruptReachesTheControllerOnlyWithOut2) {
    out(Uart::interruptEnable, Uart::receivedDataInterrupt);
    uart.receive('x');
    EXPECT_FALSE(uart.interruptLine());
    EXPECT_FALSE(requested());
    out(Uart::modemControl, Uart::out2);
    EXPECT_TRUE(uart.interruptLine());
    EXPECT_TRUE(requested());
    in(Uart::data);
    EXPECT_FALSE(uart.interruptLine());
    EXPECT_FALSE(requested()); // a line that drops before its acknowledge withdraws the request
}

} // namespace
