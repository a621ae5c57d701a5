// A simulated Kenwood-family radio on COM1 of a simulated machine, with every byte the PC sends
// kept in `wire` (also while the radio is silent), and the radio under test polled on each tick
// as often as the tuner polls it.
#pragma once

#include "SimulatedStation.h"

#include "config/ModeConfig.h"
#include "radio/RadioFactory.h"
#include "sim/SerialConnection.h"

#include <memory>
#include <string>
#include <string_view>

template <typename Simulator, typename Driver>
class KenwoodFamilyStation : public SimulatedStation {
protected:
    KenwoodFamilyStation(const pc::LineSettings& device) : device(device) {
        machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));
    }
    ~KenwoodFamilyStation() override { destroy(); }

    // As the tuner halts: no more polls, then the driver's destructor.
    void destroy() {
        polled = nullptr;
        driver.reset();
    }

    static RadioConfig configFor(uint16_t type, uint16_t xcvr) {
        RadioConfig config{};
        config.type = type;
        config.xcvr = xcvr;
        config.port = 1;
        return config;
    }

    // The driver for `config` as the factory makes it, or null when it is refused.
    Driver* make(const RadioConfig& config) {
        driver.reset(static_cast<Driver*>(makeRadio(config)));
        polled = driver.get();
        pollsPerTick = config.xcvr ? 2 : 1; // bound as receiver and as transmitter
        return driver.get();
    }

    // The bytes sent since the last look.
    std::string sent() {
        std::string bytes = wire.substr(seen);
        seen = wire.size();
        return bytes;
    }

    static void onTick(pc::Registers&, std::span<const uint8_t>) {
        ++resident::tickCount;
        for (int i = 0; polled && i < pollsPerTick; ++i) {
            polled->poll();
        }
    }

    // Time for what is queued to cross the line both ways.
    void settle() { machine.runTicks(settleTicks); }

    // The cable pulled and put back (or another radio plugged in): the handshake lines drop and
    // come back.
    void replug() {
        connection.line().setDeviceStatus(0);
        machine.runTicks(2);
        connection.line().setDeviceStatus(pc::UartLine::clearToSend | pc::UartLine::dataSetReady |
                                          pc::UartLine::carrierDetect);
    }

    // The radio's answers go back at the line's pace.
    void answer(std::string_view reply) { connection.line().send(reply); }

    pc::LineSettings device;
    std::string wire;
    std::size_t seen = 0;
    Simulator simulator{[this](std::string_view reply) { answer(reply); }};
    sim::SerialConnection connection{machine, 1, device, [this](uint8_t byte) {
                                         wire.push_back(static_cast<char>(byte));
                                         simulator.receive(byte);
                                     }};
    std::unique_ptr<Driver> driver;
    static inline int pollsPerTick = 1;
    static constexpr uint32_t settleTicks = 5;
};
