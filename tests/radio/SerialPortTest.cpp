// The serial port driver against UART models in virtual time: what it programs, what it refuses,
// its slots, and bytes through its rings in both directions.
#include "SimulatedStation.h"

#include "pc/SimulatedLine.h"
#include "pc/Uart.h"
#include "pc/UartLine.h"
#include "radio/IrqHook.h"
#include "radio/PortSlots.h"
#include "radio/SerialPort.h"
#include "sim/SerialConnection.h"

#include <memory>
#include <string>

namespace {

using pc::LineSettings;

const LineSettings radioLine = LineSettings::of(4800, 0x07);

class SerialPortTest : public SimulatedStation {
protected:
    sim::SerialConnection& connect(int com, const LineSettings& device = radioLine) {
        auto& c = connections[com - 1];
        c = std::make_unique<sim::SerialConnection>(
            machine, com, device, [this, com](uint8_t b) { atDevice[com - 1].push_back(b); });
        return *c;
    }
    uint16_t openAt4800(SerialPort& port, uint16_t com) {
        return port.open(com, 4800, 8, 0, 2, 0, 0);
    }
    bool masked(uint8_t irq) {
        return machine.bus().in(IrqHook::maskPort(irq)) & IrqHook::maskBit(irq);
    }
    std::string drain(SerialPort& port) {
        std::string got;
        for (int16_t b; (b = port.getByte()) >= 0;) {
            got.push_back(static_cast<char>(b));
        }
        return got;
    }

    std::unique_ptr<sim::SerialConnection> connections[4];
    std::string atDevice[4];
    SerialPort port;
};

TEST_F(SerialPortTest, OpenProgramsTheUartAndHooksItsLine) {
    struct Case {
        uint16_t com;
        uint32_t baud;
        uint16_t dataBits, parity, stopBits, irq, base;
        uint16_t wantBase;
        uint8_t wantIrq;
        uint16_t wantDivisor;
        uint8_t wantLcr;
    };
    const Case cases[] = {
        {2, 9600, 8, 0x00, 2, 0, 0, 0x2F8, 3, 12, 0x07},
        {1, 1200, 8, 0x00, 1, 0, 0, 0x3F8, 4, 96, 0x03},
        {3, 115200, 7, 0x18, 1, 0, 0, 0x3E8, 4, 1, 0x1A},
        {4, 4800, 5, 0x08, 2, 5, 0x2E8, 0x2E8, 5, 24, 0x0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.com);
        sim::SerialConnection& wire = connect(c.com);
        const pc::Vector before = machine.ownVector(IrqHook::vectorOf(c.wantIrq));
        ASSERT_EQ(port.open(c.com, c.baud, c.dataBits, c.parity, c.stopBits, c.irq, c.base), 1);
        EXPECT_EQ(port.baseAddress(), c.wantBase);
        EXPECT_EQ(port.irqHook().irq, c.wantIrq);
        EXPECT_EQ(wire.uart().settings().divisor, c.wantDivisor);
        EXPECT_EQ(wire.uart().lcr(), c.wantLcr);
        EXPECT_EQ(wire.uart().mcr(), 0x0F);
        EXPECT_EQ(wire.uart().ier(), 0x0B);
        EXPECT_FALSE(masked(c.wantIrq));
        EXPECT_EQ(port.transmitting(), 0); // the enable's transmit interrupt found nothing to send

        port.close();
        EXPECT_EQ(wire.uart().mcr(), 0);
        EXPECT_EQ(wire.uart().ier(), 0);
        EXPECT_TRUE(masked(c.wantIrq));
        EXPECT_EQ(machine.ownVector(IrqHook::vectorOf(c.wantIrq)), before);
        EXPECT_EQ(port.slot(), SerialPort::noSlot);
    }
}

TEST_F(SerialPortTest, OpenRefusesWhatItCannotHaveAndHooksNothing) {
    connect(1);
    struct Case {
        const char* why;
        uint16_t com;
        uint32_t baud;
        uint16_t irq, base;
    };
    const Case cases[] = {
        {"not in the BIOS table", 2, 4800, 0, 0}, {"no base for COM5", 5, 4800, 0, 0},
        {"irq above 15", 1, 4800, 16, 0},         {"baud 0", 1, 0, 0, 0},
        {"divisor beyond 16 bits", 1, 1, 0, 0},   {"faster than the clock", 1, 230400, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(port.open(c.com, c.baud, 8, 0, 2, c.irq, c.base), 0);
        EXPECT_EQ(port.isOpen(), 0);
        EXPECT_TRUE(masked(4));
        EXPECT_TRUE(machine.ownVector(IrqHook::vectorOf(4)).isNull());
        for (const PortSlot& slot : portSlots) {
            EXPECT_EQ(slot.port, nullptr);
        }
    }
}

// The radio may never answer (an FT-736), so the open is what fails; the modem lines go down
// again, which lets the device go for its holder.
TEST_F(SerialPortTest, LineAnotherProgramHoldsFailsTheOpenUntilItIsLetGo) {
    sim::SerialConnection& wire = connect(1);
    connect(2);
    holdElsewhere(0x3F8);
    EXPECT_EQ(openAt4800(port, 1), 0);
    EXPECT_EQ(port.isOpen(), 0);
    EXPECT_EQ(wire.uart().mcr(), 0);
    EXPECT_EQ(wire.uart().ier(), 0);
    EXPECT_TRUE(masked(4));
    EXPECT_TRUE(machine.ownVector(IrqHook::vectorOf(4)).isNull());
    EXPECT_EQ(portSlots[0].port, nullptr);

    SerialPort other;
    EXPECT_EQ(openAt4800(other, 2), 1) << "another line is not held";
    other.close();
    holdElsewhere(0x3F8, false);
    EXPECT_EQ(openAt4800(port, 1), 1);
    EXPECT_EQ(wire.uart().mcr(), 0x0F);
}

TEST_F(SerialPortTest, OpenAgainKeepsTheUartForTheSameComOnly) {
    sim::SerialConnection& wire = connect(1);
    connect(2);
    ASSERT_EQ(openAt4800(port, 1), 1);
    EXPECT_EQ(port.open(1, 9600, 7, 0x18, 1, 0, 0), 1);
    EXPECT_EQ(wire.uart().settings().divisor, 24);
    EXPECT_EQ(wire.uart().lcr(), 0x07);
    EXPECT_EQ(openAt4800(port, 2), 0);
    EXPECT_EQ(port.comNumber(), 1);
}

TEST_F(SerialPortTest, AFifthPortFindsNoSlotUntilOneIsFreed) {
    SerialPort ports[4];
    for (uint16_t com = 1; com <= 4; ++com) {
        connect(com);
        ASSERT_EQ(openAt4800(ports[com - 1], com), 1);
        EXPECT_EQ(ports[com - 1].slot(), com - 1);
    }
    // The fifth port is a second one on COM1's UART, at its own address.
    SerialPort fifth;
    EXPECT_EQ(fifth.open(1, 4800, 8, 0, 2, 4, 0x3F8), 0);
    ports[2].close();
    EXPECT_EQ(fifth.open(1, 4800, 8, 0, 2, 4, 0x3F8), 1);
    EXPECT_EQ(fifth.slot(), 2);
}

TEST_F(SerialPortTest, FirstByteGoesStraightToTheUartAndTheRestWaitInTheRing) {
    connect(1);
    ASSERT_EQ(openAt4800(port, 1), 1);
    port.write("", 0);
    EXPECT_EQ(port.transmitting(), 0);
    port.putByte('F');
    EXPECT_EQ(port.queuedToSend(), 0);
    port.write("A00145900000;", 13);
    EXPECT_EQ(port.transmitting(), 1);
    EXPECT_GT(port.queuedToSend(), 10);
    machine.runTicks(2);
    EXPECT_EQ(atDevice[0], "FA00145900000;");
    EXPECT_EQ(port.transmitting(), 0);
    EXPECT_EQ(port.queuedToSend(), 0);
}

TEST_F(SerialPortTest, ReceiveRingHoldsAtMost255UnreadBytes) {
    sim::SerialConnection& wire = connect(1);
    ASSERT_EQ(openAt4800(port, 1), 1);
    EXPECT_EQ(port.getByte(), -1);

    std::string bytes;
    for (int i = 0; i < 255; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    wire.line().send(bytes);
    machine.runTicks(20);
    EXPECT_EQ(port.waitingToRead(), 255);
    EXPECT_EQ(drain(port), bytes);

    wire.line().send(bytes + "x"); // the 256th byte wraps the ring to empty
    machine.runTicks(20);
    EXPECT_EQ(port.getByte(), -1);
}

TEST_F(SerialPortTest, ReopenedAfterCloseInMidTransmissionStartsClean) {
    connect(1);
    ASSERT_EQ(openAt4800(port, 1), 1);
    port.write("FA00145900000;", 14);
    port.close();
    EXPECT_EQ(port.transmitting(), 1);
    machine.runTicks(1);
    ASSERT_EQ(openAt4800(port, 1), 1);
    EXPECT_EQ(port.transmitting(), 0);
    atDevice[0].clear();
    port.write("IF;", 3);
    machine.runTicks(1);
    EXPECT_EQ(atDevice[0], "IF;");
}

// A line already in use when the port hooked it: an interrupt with nothing pending at the UART
// belongs to the handler that was there before, and closing leaves the line unmasked for it.
int previousCalls = 0;
void previousHandler(pc::Registers&, std::span<const uint8_t>) {
    ++previousCalls;
    IrqHook::endOfInterrupt(4);
}

// While the radio holds CTS off, what it sends waits in the UART; it is taken once CTS is back.
TEST_F(SerialPortTest, ReceivesOnlyWhileTheRadioHoldsClearToSend) {
    sim::SerialConnection& c = connect(1);
    ASSERT_EQ(openAt4800(port, 1), 1);
    c.line().setDeviceStatus(pc::UartLine::dataSetReady | pc::UartLine::carrierDetect);
    machine.runTicks(1);
    c.line().send("A");
    machine.runTicks(1);
    EXPECT_EQ(drain(port), "");
    c.line().setDeviceStatus(pc::UartLine::clearToSend | pc::UartLine::dataSetReady |
                             pc::UartLine::carrierDetect);
    machine.runTicks(1);
    EXPECT_EQ(drain(port), "A");
    EXPECT_EQ(port.lineDrops(), 0); // a radio holding off is still there
}

// A handler that never ends its interrupt, as one of a program that crashed in it.
void unendedHandler(pc::Registers&, std::span<const uint8_t>) {}

// A port on the slave controller's lines ends each interrupt at both controllers, so that the
// next byte comes in too; opening ends one the line was left in, at both, or no byte would.
TEST_F(SerialPortTest, LineOnTheSlaveControllerEndsTheInterruptAtBoth) {
    constexpr uint8_t irq = 10;
    machine.setVector(IrqHook::vectorOf(irq), pc::Vector(unendedHandler));
    machine.bus().out(IrqHook::maskPort(irq), 0x00);
    machine.pics().pulse(irq);
    machine.deliverInterrupts();
    machine.bus().out(IrqHook::maskPort(irq), 0xFF); // unhooked, as the BIOS had it
    ASSERT_NE(machine.pics().master().isr(), 0);
    ASSERT_NE(machine.pics().slave().isr(), 0);

    std::string unused;
    pc::SimulatedLine line(machine.events(), radioLine, [&unused](uint8_t b) { unused += b; });
    pc::Uart uart(machine, 0x2E8, irq, line);
    ASSERT_EQ(port.open(4, 4800, 8, 0, 2, irq, 0x2E8), 1);
    ASSERT_EQ(port.irqHook().wasEnabled, 0); // the port serves the line alone
    for (const char* byte : {"A", "B"}) {
        line.send(byte);
        machine.runTicks(1);
        EXPECT_EQ(drain(port), byte);
        EXPECT_EQ(machine.pics().master().isr(), 0);
        EXPECT_EQ(machine.pics().slave().isr(), 0);
    }
    port.close();
}

TEST_F(SerialPortTest, SharedLinePassesForeignInterruptsOn) {
    connect(1);
    previousCalls = 0;
    machine.setVector(IrqHook::vectorOf(4), pc::Vector(previousHandler));
    machine.bus().out(IrqHook::maskPort(4), 0x00);
    ASSERT_EQ(openAt4800(port, 1), 1);
    EXPECT_EQ(port.irqHook().wasEnabled, 1);

    machine.pics().pulse(4);
    machine.deliverInterrupts();
    EXPECT_EQ(previousCalls, 1);
    EXPECT_EQ(machine.pics().master().isr(), 0);

    port.close();
    EXPECT_FALSE(masked(4));
    EXPECT_EQ(machine.ownVector(IrqHook::vectorOf(4)), pc::Vector(previousHandler));
}

// On the fast line an interrupt that took bytes in tells the tuner at once; bytes only sent, or
// the specified pace, tell it nothing.
TEST_F(SerialPortTest, BytesTakenInAreReportedOnTheFastLineOnly) {
    static int reported;
    struct Case {
        uint16_t bytesPerPoll;
        bool receive;
        int reports;
    } cases[] = {
        {resident::everyByteWaiting, true, 3},
        {resident::everyByteWaiting, false, 0},
        {1, true, 0},
    };
    sim::SerialConnection& wire = connect(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytesPerPoll << (c.receive ? " receive" : " send"));
        resident::bytesPerPoll = c.bytesPerPoll;
        reported = 0;
        bytesArrived = [] { ++reported; };
        SerialPort open;
        ASSERT_EQ(openAt4800(open, 1), 1);
        if (c.receive) {
            wire.line().send("IF;");
        } else {
            open.write("IF;", 3);
        }
        machine.runTicks(2);
        EXPECT_EQ(reported, c.reports);
        bytesArrived = nullptr;
    }
    resident::bytesPerPoll = 1;
}

} // namespace
