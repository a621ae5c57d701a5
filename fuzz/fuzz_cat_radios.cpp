// Feeds arbitrary byte streams from the radio's side of the line to a Kenwood-family or Yaesu
// CAT driver (the first byte picks which, whether it is a transceiver and whether a poll takes
// one reply byte or every byte waiting, as with QVFAST=1) while it reads the receiver back, as the
// tuner would, on a simulated machine in virtual time. Whatever arrives, the driver must not crash,
// overrun its buffers, or stop retrying: once the radio is silent again, a read-back still pending
// is asked for again within its time-out.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Polling.h"

#include "pc/Machine.h"
#include "radio/Ft100Radio.h"
#include "radio/Ft817Radio.h"
#include "radio/Ft847Radio.h"
#include "radio/KenwoodRadio.h"
#include "radio/RadioFactory.h"
#include "radio/Ts2000Radio.h"
#include "radio/Ts790Radio.h"
#include "sim/Ft100Simulator.h"
#include "sim/Ft817Simulator.h"
#include "sim/Ft847Simulator.h"
#include "sim/HeldSimulator.h"
#include "sim/KenwoodSimulator.h"
#include "sim/SerialConnection.h"
#include "sim/Ts2000Simulator.h"
#include "sim/Ts790Simulator.h"
#include "tsr/Resident.h"

namespace {

using Transmit = std::function<void(std::string_view)>;

using sim::HeldSimulator;
using sim::holdSimulator;
template <typename D> uint16_t waitingIn(const Radio* driver) {
    return static_cast<const D*>(driver)->port().waitingToRead();
}

struct Target {
    uint16_t type;
    uint32_t baud;
    uint32_t timeoutTicks;
    std::string_view query[2]; // what a read-back asks first, by transceiver or not
    // What a read-back resumed after noise may ask first instead ("": nothing else).
    std::string_view resumedQuery;
    HeldSimulator (*makeSimulator)(Transmit);
    uint16_t (*waiting)(const Radio*);
};

const Target targets[] = {
    {radioKenwood,
     kenwood::lineBaud,
     kenwood::replyTimeoutSeconds * 18,
     {"IF;", "IF;"},
     "",
     holdSimulator<sim::KenwoodSimulator>,
     waitingIn<KenwoodRadio>},
    {radioTs790,
     kenwood::lineBaud,
     kenwood::replyTimeoutSeconds * 18,
     {"IF;", "IF;"},
     "",
     holdSimulator<sim::Ts790Simulator>,
     waitingIn<Ts790Radio>},
    {radioTs2000,
     Ts2000Radio::defaultBaud,
     Ts2000Radio::replyTicks,
     {"FA;MD;", "FA;MD;"},
     "FB;", // the transmit VFO alone, once the receive dial counted
     holdSimulator<sim::Ts2000Simulator>,
     waitingIn<Ts2000Radio>},
    // The CAT radios' reads by their opcode: main or satellite receive VFO, transmit status.
    {radioFt847,
     yaesu::defaultBaud,
     yaesu::replyTicks,
     {"\x03", "\x13"},
     "\x23", // the transmit VFO alone, once the receive dial counted
     holdSimulator<sim::Ft847Simulator>,
     waitingIn<Ft847Radio>},
    {radioFt817,
     yaesu::defaultBaud,
     yaesu::replyTicks,
     {"\xF7", "\xF7"},
     "\x03", // the frequency read, when the status before it counted
     holdSimulator<sim::Ft817Simulator>,
     waitingIn<Ft817Radio>},
    {radioFt100,
     yaesu::defaultBaud,
     yaesu::replyTicks,
     {"\xF7", "\xF7"},
     "\x10", // the record read, when the status before it counted
     holdSimulator<sim::Ft100Simulator>,
     waitingIn<Ft100Radio>},
};
constexpr std::size_t targetCount = sizeof targets / sizeof targets[0];

// The resident tick: count, poll, and start the next read-back once the last one is over.
void onTick(pc::Registers&, std::span<const uint8_t>) {
    Radio* const polled = Polling::tick();
    if (!polled) {
        return;
    }
    if (polled->isReady()) {
        polled->readbackFrequency();
        polled->setRxFrequency(145900000.0 + resident::tickCount % 64);
        polled->requestReadback();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const Target& target = targets[data[0] % targetCount];
    const uint16_t xcvr = data[0] / targetCount % 2;
    const bool fastLine = data[0] / targetCount / 2 % 2;
    ++data;
    --size;

    Polling::current() = {};
    resident::reset();
    resident::bytesPerPoll = fastLine ? resident::everyByteWaiting : 1;
    pc::Machine machine;
    pc::MachineScope scope(machine);
    machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));

    const pc::LineSettings line = pc::LineSettings::of(target.baud, 0x07);
    std::string atRadio;
    const std::function<void(uint8_t)>* answering = nullptr;
    sim::SerialConnection* wire = nullptr;
    HeldSimulator radio =
        target.makeSimulator([&](std::string_view reply) { wire->line().send(reply); });
    sim::SerialConnection connection(machine, 1, line, [&](uint8_t b) {
        atRadio.push_back(static_cast<char>(b));
        if (answering) {
            (*answering)(b);
        }
    });
    wire = &connection;
    answering = &radio.receive;

    RadioConfig config{};
    config.type = target.type;
    config.xcvr = xcvr;
    config.port = 1;
    Radio* driver = makeRadio(config);
    if (!driver) {
        __builtin_trap(); // the simulated radio always answers the set-up
    }
    answering = nullptr; // from here on, the fuzzer speaks for the radio
    Polling::current() = {driver, xcvr ? 2 : 1};
    driver->requestReadback();

    connection.line().send(std::string_view(reinterpret_cast<const char*>(data), size));
    const pc::Time lineTime = size * line.characterTime();
    machine.advance(lineTime + pc::Machine::tickPeriod);

    // The drivers take a line or a byte a poll: let them work through what is left in the ring.
    for (int tick = 0; tick < SerialPort::ringSize && target.waiting(driver) > 0; ++tick) {
        machine.runTicks(1);
    }
    if (!driver->isReady()) {
        atRadio.clear();
        machine.runTicks(target.timeoutTicks + 1);
        const bool asked = atRadio.find(target.query[xcvr]) != std::string::npos ||
                           (!target.resumedQuery.empty() &&
                            atRadio.find(target.resumedQuery) != std::string::npos);
        if (!driver->isReady() && !asked) {
            __builtin_trap(); // a read-back left hanging for good
        }
    }
    Polling::current() = {};
    delete driver;
    return 0;
}
