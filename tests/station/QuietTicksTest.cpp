// The ticks the tuner says it spends quiet, which a host tuner sleeps through: for every driver at
// both paces, through updates, a retune, a radio that stops answering for a while, one that
// answers late and noise on the line, no tick it promised is quiet writes a byte to the radio's
// port, moves the tuner on or logs an event, as long as nothing came in since the promise.
#include "TunerStation.h"

#include "pc/BiosDataArea.h"
#include "pc/IoDevice.h"
#include "pc/Uart.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

constexpr uint16_t com1 = pc::BiosDataArea::standardComBases[0];
constexpr uint8_t divisorLatch = 0x80;

// In front of COM1's UART: counts the bytes the PC writes to it and those it reads from it.
class PortProbe final : public pc::IoDevice {
public:
    PortProbe(pc::Machine& machine, pc::Uart& uart) : machine(machine), uart(uart) {
        machine.bus().attach(com1, pc::Uart::registerCount, *this);
    }
    ~PortProbe() override { machine.bus().detach(*this); }
    PortProbe(const PortProbe&) = delete;
    PortProbe& operator=(const PortProbe&) = delete;

    uint8_t read(uint16_t offset) override {
        if (offset == pc::Uart::data && !divisor) {
            ++received;
        }
        return uart.read(offset);
    }
    void write(uint16_t offset, uint8_t value) override {
        if (offset == pc::Uart::lineControl) {
            divisor = (value & divisorLatch) != 0;
        } else if (offset == pc::Uart::data && !divisor) {
            ++written;
        }
        uart.write(offset, value);
    }

    uint32_t written = 0;
    uint32_t received = 0;

private:
    pc::Machine& machine;
    pc::Uart& uart;
    bool divisor = false;
};

// A radio and a pace (reply bytes a poll: one, or every one waiting).
using QuietCase = std::tuple<std::size_t, uint16_t>;

class QuietTicksTest : public TunerStation, public testing::WithParamInterface<QuietCase> {
protected:
    QuietTicksTest() {
        resident::bytesPerPoll = std::get<1>(GetParam());
        machine.setVector(pc::Machine::userTickVector, pc::Vector(onCheckedTick));
        checked = this;
    }
    ~QuietTicksTest() override {
        tuner.halt(); // its radios' destructors wait on ticks
        checked = nullptr;
    }

    // What a tick in the promise may not change.
    struct Seen {
        uint32_t written;
        Tuner::State state;
        bool initialTable;
        uint16_t step;
        std::string lastEvent; // the lines kept are capped, and each names its tick
    };
    Seen seen() {
        const auto& lines = machine.eventLog().lines();
        return {sent(), tuner.currentState(), tuner.inInitialTable(), tuner.stepIndex(),
                lines.empty() ? std::string() : lines.back()};
    }
    // What the driver gave its port: what the UART took, and what waits in the port's ring for
    // it, which a tick's serial interrupts move from one to the other.
    uint32_t sent() const {
        uint32_t queued = 0;
        for (const PortSlot& slot : portSlots) {
            if (slot.port != nullptr && slot.port->baseAddress() == com1) {
                queued += slot.port->queuedToSend();
            }
        }
        return probe.written + queued;
    }

    // As a host asks at each wait: after every tick, and after bytes came in.
    void promise() {
        promisedFrom = resident::tickCount;
        quiet = tuner.quietTicks();
        receivedAtPromise = probe.received;
    }
    void onBytesRead() {
        if (probe.received != receivedAtPromise && !reaskDue) {
            reaskDue = true;
            machine.events().at(machine.events().now(), [this] {
                reaskDue = false;
                promise();
            });
        }
    }

    static void onCheckedTick(pc::Registers&, std::span<const uint8_t>) { checked->checkedTick(); }
    void checkedTick() {
        const uint32_t tick = resident::tickCount + 1;
        const bool promised = probe.received == receivedAtPromise && tick - promisedFrom <= quiet;
        const Seen before = seen();
        ++resident::tickCount;
        tuner.tick();
        const Seen after = seen();
        if (promised) {
            EXPECT_EQ(after.written, before.written) << "bytes sent at quiet tick " << tick;
            EXPECT_EQ(after.state, before.state) << "at quiet tick " << tick;
            EXPECT_EQ(after.initialTable, before.initialTable) << "at quiet tick " << tick;
            EXPECT_EQ(after.step, before.step) << "the steps went on at quiet tick " << tick;
            EXPECT_EQ(after.lastEvent, before.lastEvent) << "logged at quiet tick " << tick;
        }
        promise();
    }

    // Runs `seconds` with the radio answering or not, the bytes read looked at every
    // millisecond or so, as the host's wake on its tty would.
    void run(uint32_t seconds) {
        for (uint32_t i = 0; i < seconds * 1000; ++i) {
            machine.advance(pc::pitHz / 1000);
            for (; !late.empty() && late.front().first <= machine.events().now();
                 late.pop_front()) {
                connection.line().send(late.front().second);
            }
            onBytesRead();
        }
    }

    const StationRadio& radio = stationRadios[std::get<0>(GetParam())];
    bool silent = false; // the radio hears and does not answer
    pc::Time delay = 0;  // the radio answers this late
    std::deque<std::pair<pc::Time, std::string>> late;
    Device device = radio.make(
        [this](std::string_view reply) {
            if (silent) {
                return;
            }
            if (delay != 0) {
                late.emplace_back(machine.events().now() + delay, std::string(reply));
                return;
            }
            connection.line().send(reply);
        },
        [this] { return machine.events().now(); });
    sim::SerialConnection connection{machine, 1, pc::LineSettings::of(radio.baud, 0x07),
                                     device.receive};
    PortProbe probe{machine, connection.uart()};
    uint32_t promisedFrom = 0;
    uint32_t quiet = 0;
    uint32_t receivedAtPromise = 0;
    bool reaskDue = false;
    static inline QuietTicksTest* checked = nullptr;
};

TEST_P(QuietTicksTest, PromisedTicksAreQuiet) {
    ASSERT_EQ(tuner.selectMode(stationOf(radio)), 1);
    promise();
    run(2);
    for (int second = 0; second < 4; ++second) {
        tuner.setVelocity(1.0e-5 + 2.0e-7 * second);
        promise();
        run(1);
    }
    device.turnDial(2000);
    tuner.setVelocity(1.1e-5);
    promise();
    run(2);
    // A radio that stops answering: its time-outs, and its return.
    silent = true;
    tuner.setVelocity(1.2e-5);
    promise();
    run(4);
    silent = false;
    run(3);
    // A radio that answers after its driver's time-out, every copy of a command sent again; then
    // noise on the line.
    delay = pc::pitHz * 3 / 2;
    tuner.setVelocity(1.25e-5);
    promise();
    run(4);
    delay = 0;
    run(2);
    connection.line().send(std::string("\xFE\xFE\xE0\x13\xFD;FA0043;\x00\xFF\x05", 15));
    tuner.setVelocity(1.27e-5);
    promise();
    run(6);
    tuner.setVelocity(1.3e-5);
    promise();
    run(10); // the FT-100 at a byte a poll reads its 50-byte status twice in doubt
    EXPECT_EQ(tuner.currentState(), Tuner::Waiting);
}

std::string caseName(const testing::TestParamInfo<QuietCase>& info) {
    std::string name = stationRadios[std::get<0>(info.param)].name;
    for (char& c : name) {
        c = c == ' ' ? '_' : c;
    }
    return name + (std::get<1>(info.param) == 1 ? "_byte_a_poll" : "_fast");
}

INSTANTIATE_TEST_SUITE_P(EveryDriver, QuietTicksTest,
                         testing::Combine(testing::Range<std::size_t>(0, stationRadios.size()),
                                          testing::Values(uint16_t{1}, resident::everyByteWaiting)),
                         caseName);

} // namespace
