// A COM port of the host machine on a tty: what a driver's interrupt handler sends reaches the
// tty in one piece for the tty to pace, and what the tty reads reaches the UART as fast as the
// handler takes it, never overrunning a UART whose byte is still unread.
#include "pc/Machine.h"
#include "pc/Uart.h"
#include "pc/host/HostBackend.h"
#include "pc/host/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using pc::Uart;

constexpr uint16_t com1 = 0x3F8;
constexpr uint8_t com1Vector = 0x0C; // IRQ 4
constexpr uint16_t masterPic = 0x20;
constexpr uint8_t endOfInterrupt = 0x20;
// 300 bit/s, 8N1: a character every 33 ms, so paced characters would come a few to a tick.
constexpr uint16_t slowDivisor = 384;
const std::string command = "FA00435640000;";

// What the port's handler sends and has received.
std::string toSend;
std::string received;

uint8_t in(uint16_t offset) {
    return pc::machine().bus().in(com1 + offset);
}
void out(uint16_t offset, uint8_t value) {
    pc::machine().bus().out(com1 + offset, value);
}

void serviceCom1(pc::Registers&, std::span<const uint8_t>) {
    for (uint8_t id; (id = in(Uart::interruptId)) != Uart::noInterruptId;) {
        if (id == Uart::receivedDataId) {
            received += static_cast<char>(in(Uart::data));
        } else if (id == Uart::transmitterEmptyId && !toSend.empty()) {
            out(Uart::data, static_cast<uint8_t>(toSend.front()));
            toSend.erase(0, 1);
        }
    }
    pc::machine().bus().out(masterPic, endOfInterrupt);
}

// The radio's end of COM1, named by QVCOM1 while the machine starts.
struct Radio {
    Radio() {
        terminal.plug();
        ::setenv("QVCOM1", terminal.name().c_str(), 1);
    }
    ~Radio() { ::unsetenv("QVCOM1"); }
    pc::host::PseudoTerminal terminal;
};

class HostSerialLine : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(radio.terminal.isPlugged());
        toSend.clear();
        received.clear();
        machine.setVector(com1Vector, pc::Vector(serviceCom1));
        out(Uart::lineControl, Uart::divisorLatchAccess);
        out(Uart::data, static_cast<uint8_t>(slowDivisor));
        out(Uart::interruptEnable, static_cast<uint8_t>(slowDivisor >> 8));
        out(Uart::lineControl, 0x03);
        out(Uart::modemControl, Uart::dtr | Uart::rts | Uart::out2); // opens the tty
    }

    // The handler sends `bytes`, the first written as a driver starts its transmitter.
    static void send(const std::string& bytes) {
        toSend = bytes.substr(1);
        out(Uart::interruptEnable, Uart::transmitterEmptyInterrupt | Uart::receivedDataInterrupt);
        out(Uart::data, static_cast<uint8_t>(bytes.front()));
    }
    // Idles until `done`, for at most two seconds.
    bool idleUntil(const std::function<bool()>& done) {
        const auto end = Clock::now() + std::chrono::seconds(2);
        bool over = done();
        for (; !over && Clock::now() < end; over = done()) {
            machine.idle();
        }
        return over;
    }
    // The first bytes the radio reads, as they come.
    std::string radioReadsFirst() {
        std::string got;
        idleUntil([&] { return !(got = radio.terminal.read()).empty(); });
        return got;
    }

    Radio radio;
    pc::Machine machine{std::make_unique<pc::host::HostBackend>("")};
    pc::MachineScope scope{machine};
};

TEST_F(HostSerialLine, CommandReachesTheTtyInOnePiece) {
    send(command);
    EXPECT_EQ(radioReadsFirst(), command);
}

TEST_F(HostSerialLine, BytesSentBeforeThePortClosesStillGoOut) {
    send(command);
    machine.deliverInterrupts(); // the handler queues the rest
    out(Uart::modemControl, 0);
    EXPECT_EQ(radioReadsFirst(), command);
}

// More than the tty takes at once: the rest goes out as the radio's end reads, with nothing else
// sent to move it on.
TEST_F(HostSerialLine, BytesTheTtyCannotTakeYetFollowAsItDoes) {
    std::string block(64 * 1024, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>('A' + i % 26);
    }
    send(block);
    std::string got;
    EXPECT_TRUE(idleUntil([&] {
        for (std::string more; !(more = radio.terminal.read()).empty();) {
            got += more;
        }
        return got.size() >= block.size();
    }));
    EXPECT_TRUE(got == block) << got.size() << " of " << block.size() << " bytes";
}

TEST_F(HostSerialLine, ReplyReachesTheHandlerAllAtOnce) {
    out(Uart::interruptEnable, Uart::receivedDataInterrupt);
    radio.terminal.write(command);
    ASSERT_TRUE(idleUntil([] { return !received.empty(); }));
    EXPECT_EQ(received, command);
}

TEST_F(HostSerialLine, UnreadByteHoldsTheRestBackWithoutOverrun) {
    radio.terminal.write(command);
    ASSERT_TRUE(idleUntil([] { return (in(Uart::lineStatus)&Uart::dataReady) != 0; }));
    const auto later = Clock::now() + std::chrono::milliseconds(200);
    idleUntil([&] { return Clock::now() >= later; });
    EXPECT_EQ(in(Uart::lineStatus)&Uart::overrunError, 0);

    out(Uart::interruptEnable, Uart::receivedDataInterrupt);
    ASSERT_TRUE(idleUntil([] { return received.size() == command.size(); }));
    EXPECT_EQ(received, command);
}

} // namespace
