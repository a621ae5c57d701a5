// Feeds arbitrary byte streams from the bus side of a CI-V line to an Icom driver (the first
// byte picks which, whether it is a transceiver, and whether it takes every byte waiting in a
// poll, as with QVFAST=1) while it tunes and reads the receiver back, as the tuner would, on a
// simulated machine in virtual time. The bus echoes every byte the driver sends, as the real one
// does; the fuzzer speaks for the radios, collisions and frames sent on their own. Whatever
// arrives, the driver must not crash, overrun its buffers, or stop retrying: once the bus is
// quiet again, a command still unanswered goes out again within its time-out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Polling.h"

#include "pc/Machine.h"
#include "radio/IcomLink.h"
#include "radio/RadioFactory.h"
#include "sim/SerialConnection.h"
#include "tsr/Resident.h"

namespace {

constexpr uint8_t address = 0x60;

struct Target {
    uint16_t type;
    uint16_t xcvr;
};

const Target targets[] = {
    {radioIcom, 0}, {radioIc821, 0}, {radioIc821, 1}, {radioIc910, 0}, {radioIc910, 1},
};
constexpr std::size_t targetCount = sizeof targets / sizeof targets[0];

// The resident tick: count, poll, and start the next command once the last one is over.
void onTick(pc::Registers&, std::span<const uint8_t>) {
    Radio* const polled = Polling::tick();
    if (!polled) {
        return;
    }
    if (!polled->isReady()) {
        return;
    }
    switch (resident::tickCount % 4) {
    case 0:
        polled->readbackFrequency();
        polled->setRxFrequency(435850000.0 + resident::tickCount % 64 * 10);
        break;
    case 1:
        polled->setTxFrequency(145950000.0 - resident::tickCount % 64 * 10);
        break;
    case 2:
        polled->setTxMode(static_cast<uint16_t>(resident::tickCount / 4 % 7));
        break;
    default:
        polled->requestReadback();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const Target& target = targets[data[0] % targetCount];
    const bool fastLine = data[0] / targetCount % 2 != 0;
    ++data;
    --size;

    Polling::current() = {};
    resident::reset();
    resident::bytesPerPoll = fastLine ? resident::everyByteWaiting : 1;
    pc::Machine machine;
    pc::MachineScope scope(machine);
    machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));

    const pc::LineSettings line = pc::LineSettings::of(civ::defaultBaud, 0x07);
    std::string atRadio;
    sim::SerialConnection* wire = nullptr;
    sim::SerialConnection connection(machine, 1, line, [&](uint8_t b) {
        atRadio.push_back(static_cast<char>(b));
        wire->line().send(std::string_view(reinterpret_cast<const char*>(&b), 1)); // the echo
    });
    wire = &connection;

    RadioConfig config{};
    config.type = target.type;
    config.xcvr = target.xcvr;
    config.port = 1;
    config.address = address;
    Radio* driver = makeRadio(config);
    if (!driver) {
        __builtin_trap(); // the bus is there, and nothing is asked at construction
    }
    Polling::current() = {driver, target.xcvr ? 2 : 1};
    driver->requestReadback();
    // The first frame crosses the line and its echo comes back before the fuzzer speaks: what
    // comes before it answers no frame of the driver's.
    machine.advance(IcomLink::frameCapacity * line.characterTime());

    connection.line().send(std::string_view(reinterpret_cast<const char*>(data), size));
    const pc::Time lineTime = size * line.characterTime();
    machine.advance(lineTime + pc::Machine::tickPeriod);

    // At least a byte a poll: let the driver work through what is left in the ring.
    for (int tick = 0; tick < SerialPort::ringSize && civPort.waitingToRead() > 0; ++tick) {
        machine.runTicks(1);
    }
    if (!driver->isReady()) {
        atRadio.clear();
        // Its deadline, one more that bytes of other frames may add, and the hold for answers
        // owed to the copies sent (a copy's spacing and four ticks).
        machine.runTicks(3 * civ::replyTicks + 5);
        if (!driver->isReady() && atRadio.find("\xFE\xFE\x60\xE0") == std::string::npos) {
            __builtin_trap(); // a command left unanswered for good
        }
    }
    Polling::current() = {};
    delete driver;
    return 0;
}
