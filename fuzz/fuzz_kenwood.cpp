// Feeds arbitrary byte streams from the radio's side of the line to the Kenwood driver while it
// reads the receiver back, as the tuner would, on a simulated machine in virtual time. Whatever
// arrives, the driver must not crash, overrun its buffers, or stop retrying: once the radio is
// silent again, a read-back still pending is asked for again within its time-out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/Machine.h"
#include "radio/KenwoodRadio.h"
#include "radio/RadioFactory.h"
#include "sim/KenwoodSimulator.h"
#include "sim/SerialConnection.h"
#include "tsr/Resident.h"

namespace {

Radio* polled = nullptr;

// The resident tick: count, poll, and start the next read-back once the last one is over.
void onTick(pc::Registers&, std::span<const uint8_t>) {
    ++resident::tickCount;
    if (!polled) {
        return;
    }
    polled->poll();
    if (polled->isReady()) {
        polled->readbackFrequency();
        polled->setRxFrequency(145900000.0 + resident::tickCount % 64);
        polled->requestReadback();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resident::reset();
    pc::Machine machine;
    pc::MachineScope scope(machine);
    machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));

    std::string atRadio;
    sim::KenwoodSimulator* answering = nullptr;
    sim::SerialConnection* wire = nullptr;
    sim::KenwoodSimulator radio([&](std::string_view reply) { wire->line().send(reply); });
    sim::SerialConnection connection(machine, 1, pc::LineSettings::of(4800, 0x07), [&](uint8_t b) {
        atRadio.push_back(static_cast<char>(b));
        if (answering) {
            answering->receive(b);
        }
    });
    wire = &connection;
    answering = &radio;

    RadioConfig config{};
    config.type = radioKenwood;
    config.port = 1;
    Radio* driver = makeRadio(config);
    if (!driver) {
        __builtin_trap(); // the simulated radio always answers the probe
    }
    answering = nullptr; // from here on, the fuzzer speaks for the radio
    polled = driver;
    driver->requestReadback();

    connection.line().send(std::string_view(reinterpret_cast<const char*>(data), size));
    const pc::Time lineTime = size * pc::LineSettings::of(4800, 0x07).characterTime();
    machine.advance(lineTime + pc::Machine::tickPeriod);

    // The driver takes one line a tick: let it work through what is left in the ring.
    const auto* kenwood = static_cast<const KenwoodRadio*>(driver);
    for (int tick = 0; tick < SerialPort::ringSize && kenwood->port().waitingToRead() > 0; ++tick) {
        machine.runTicks(1);
    }
    const uint32_t ticksPerTimeOut = KenwoodRadio::replyTimeoutSeconds * 18;
    if (!driver->isReady()) {
        atRadio.clear();
        machine.runTicks(ticksPerTimeOut + 1);
        if (!driver->isReady() && atRadio.find("IF;") == std::string::npos) {
            __builtin_trap(); // a read-back left hanging for good
        }
    }
    polled = nullptr;
    delete driver;
    return 0;
}
