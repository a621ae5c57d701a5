// The wire trace of a UART's line in virtual time: what makes a burst, how a burst reads, and a
// trace that is off or cannot be written.
#include "pc/WireTrace.h"
#include "pc/Machine.h"
#include "pc/PrinterPort.h"
#include "pc/RecordedPrinterLine.h"
#include "pc/SimulatedLine.h"
#include "pc/Uart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using pc::Uart;
using pc::WireTrace;
using Direction = WireTrace::Direction;
using Lines = std::vector<std::string>;

constexpr uint16_t com2 = 0x2F8;

// Keeps the trace's lines in a vector the fixture owns, since the sink itself is handed over to
// the trace. A failing sink refuses each line and stores none.
class RecordingSink : public pc::TraceSink {
public:
    RecordingSink(Lines& lines, bool fails) : lines_(lines), fails_(fails) {}
    bool write(std::string_view line) override {
        if (fails_) {
            return false;
        }
        lines_.emplace_back(line);
        return true;
    }

private:
    Lines& lines_;
    bool fails_;
};

// A UART on COM2 is wired to a simulated radio at 9600 baud. Bytes that reach the radio gather in
// `device`, and what the trace writes gathers in `lines`, so a test can check the traffic and its
// record separately.
class WireTraceTest : public testing::Test {
protected:
    WireTraceTest() {
        machine.bus().out(0x21, 0xFE); // the timer ticks
        machine.bios().setComBase(2, com2);
        // The latch bit has to be on first, or the divisor would go out as data. Divisor 12 gives
        // 115200 / 12 = 9600 baud, the rate the simulated line is built with, and the last write
        // turns the latch off again so that offset 0 transmits.
        out(Uart::lineControl, Uart::divisorLatchAccess);
        out(Uart::data, 12);
        out(Uart::interruptEnable, 0);
        out(Uart::lineControl, 0x03);
    }

    void out(uint16_t offset, uint8_t value) { machine.bus().out(com2 + offset, value); }
    void start(bool fails = false) {
        machine.wireTrace().start(std::make_unique<RecordingSink>(lines, fails));
    }
    // The port sends, a byte as soon as the holding register takes it.
    void send(std::string_view bytes) {
        for (const char c : bytes) {
            while (!(machine.bus().in(com2 + Uart::lineStatus) & Uart::holdingEmpty)) {
                machine.advance(pc::fromMicroseconds(100));
            }
            out(Uart::data, static_cast<uint8_t>(c));
        }
        // When the loop ends, up to two characters are still under way, one shifting out and one
        // in the holding register. Three character times let both leave and the line fall quiet,
        // which ends the burst.
        machine.advance(3 * charTime);
    }
    // The radio answers; each byte is read as it comes.
    void answer(std::string_view bytes) {
        line.send(bytes);
        machine.advance(static_cast<pc::Time>(bytes.size() + 3) * charTime);
    }
    uint32_t tick() { return machine.bios().dword(pc::BiosDataArea::tickCount); }

    // Order matters here: `line` appends to `device` and `uart` refers to `line`, so each is
    // declared after what it uses. The constructor's body programs the UART once all of them
    // exist.
    pc::Machine machine;
    pc::MachineScope scope{machine};
    std::string device;
    pc::SimulatedLine line{machine.events(), pc::LineSettings::of(9600, 0x03),
                           [this](uint8_t b) { device.push_back(static_cast<char>(b)); }};
    Uart uart{machine, com2, 3, line};
    const pc::Time charTime = pc::LineSettings::of(9600, 0x03).characterTime();
    Lines lines;
};

// "IF;" goes out before the trace starts, so only the header and the later "FA;" may appear.
TEST_F(WireTraceTest, NothingIsKeptWhileOff) {
    send("IF;");
    EXPECT_FALSE(machine.wireTrace().on());
    start();
    send("FA;");
    machine.wireTrace().flush();
    EXPECT_EQ(lines, (Lines{std::string(WireTrace::header),
                            WireTrace::burstLine(tick(), "COM2", Direction::sent, "FA;")}));
}

TEST_F(WireTraceTest, BurstsEndAtAQuietLineAnotherDirectionOrTheirLength) {
    start();
    // Command and answer take about 21 characters of roughly 1 ms each, well inside a 55 ms tick,
    // so both bursts carry this tick and only the change of direction parts them.
    const uint32_t first = tick();
    send("IF;");
    answer("IF00145900000;");
    machine.runTicks(1); // the next command goes a tick later
    const uint32_t second = tick();
    send("FA;");
    send("FB;");
    // A line holds 16 bytes, so these 20 come out as 16 and 4 with the same tick.
    send("0123456789ABCDEFGHIJ"); // longer than a line holds
    machine.wireTrace().stop();

    const Lines expected{
        std::string(WireTrace::header),
        WireTrace::burstLine(first, "COM2", Direction::sent, "IF;"),
        WireTrace::burstLine(first, "COM2", Direction::received, "IF00145900000;"),
        WireTrace::burstLine(second, "COM2", Direction::sent, "FA;"),
        WireTrace::burstLine(second, "COM2", Direction::sent, "FB;"),
        WireTrace::burstLine(second, "COM2", Direction::sent, "0123456789ABCDEF"),
        WireTrace::burstLine(second, "COM2", Direction::sent, "GHIJ"),
    };
    EXPECT_EQ(lines, expected);
    ASSERT_NE(first, second);
    // Splitting into bursts concerns the trace alone; the radio gets the bytes unbroken.
    EXPECT_EQ(device, "IF;FA;FB;0123456789ABCDEFGHIJ");
}

TEST_F(WireTraceTest, PortsThatTheBiosDoesNotListGoByTheirAddress) {
    // Takes back the entry the fixture's constructor made, leaving the trace no COM number for
    // this port.
    machine.bios().setComBase(2, 0);
    start();
    send("?");
    machine.wireTrace().flush();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], WireTrace::burstLine(tick(), "port 02F8h", Direction::sent, "?"));
}

TEST_F(WireTraceTest, PrinterDataLinesShowWithTheSerialBytes) {
    constexpr uint16_t lpt1 = 0x378;
    machine.bios().setLptBase(1, lpt1);
    pc::RecordedPrinterLine printer(machine.bios());
    pc::PrinterPort port(machine, lpt1, printer);
    start();
    // Taken before the writes, because the tick run below moves the count on before "FA;" is sent.
    const uint32_t at = tick();
    // A button pressed and let go in one go, the control latch untouched in the trace.
    machine.bus().out(lpt1 + pc::PrinterPort::data, 0x01);
    machine.bus().out(lpt1 + pc::PrinterPort::control, 0x0C);
    machine.bus().out(lpt1 + pc::PrinterPort::data, 0x00);
    machine.runTicks(1);
    send("FA;");
    machine.wireTrace().stop();
    // The explicit length keeps the zero byte, which would otherwise end the string. Both data
    // bytes share one burst although a control write came between them.
    EXPECT_EQ(lines,
              (Lines{std::string(WireTrace::header),
                     WireTrace::burstLine(at, "LPT1", Direction::sent, std::string("\x01\x00", 2)),
                     WireTrace::burstLine(tick(), "COM2", Direction::sent, "FA;")}));
}

TEST_F(WireTraceTest, ATraceThatCannotBeWrittenStopsAndTheLineRunsOn) {
    start(true);
    // The sink already refuses the header, so the trace is off before any byte is sent.
    EXPECT_FALSE(machine.wireTrace().on());
    send("FA00145900000;");
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(device, "FA00145900000;");
}

TEST(WireTraceLine, ShowsTickPortDirectionHexAndText) {
    struct Case {
        uint32_t tick;
        const char* port;
        Direction direction;
        std::string bytes;
        const char* line;
    };
    // The tick is right-aligned in ten columns, enough for the largest 32-bit count. Hex is padded
    // to the width of 16 bytes so the text column stays in place, and bytes outside printable
    // ASCII, 7F among them, show as dots while a space shows as itself.
    const Case cases[] = {
        {7, "COM1", Direction::sent, "FA;",
         "         7 COM1 > 46 41 3B                                         |FA;|"},
        {4294967295u, "COM2", Direction::received, std::string("\xFE\xFE\x00\x7F z", 6),
         "4294967295 COM2 < FE FE 00 7F 20 7A                                |.... z|"},
        {0, "COM3", Direction::sent, "0123456789abcdef",
         "         0 COM3 > 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  |0123456789abcdef|"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WireTrace::burstLine(c.tick, c.port, c.direction, c.bytes), c.line);
    }
}

} // namespace
