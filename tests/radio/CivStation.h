// A simulated CI-V bus on COM1 of a simulated machine, with Icom radios on it by address, every
// frame the PC sends kept by the bus, and the Icom drivers under test polled on each tick as
// often as the tuner polls them.
#pragma once

#include "SimulatedStation.h"

#include "config/ModeConfig.h"
#include "radio/IcomLink.h"
#include "radio/RadioFactory.h"
#include "sim/CivBus.h"
#include "sim/SerialConnection.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CivStation : public SimulatedStation {
public:
    using Bytes = std::vector<uint8_t>;

protected:
    CivStation() {
        machine.setVector(pc::Machine::userTickVector, pc::Vector(onTick));
        drivers.clear();
        replies = 0;
        answerDelay = 0;
        late.clear();
        cutOff = false;
        cutOffAt = nullptr;
        current = this;
    }
    ~CivStation() override {
        current = nullptr;
        polled = nullptr;
        drivers.clear();
        delete std::exchange(ownLink, nullptr);
    }

    static RadioConfig configFor(uint16_t type, uint8_t address, uint16_t xcvr = 0,
                                 uint16_t port = 1) {
        RadioConfig config{};
        config.type = type;
        config.xcvr = xcvr;
        config.port = port;
        config.address = address;
        return config;
    }

    // A driver as the factory makes it (null when refused), polled from now on as often as the
    // tuner polls it: twice a tick when it is receiver and transmitter at once.
    template <typename Driver = Radio> Driver* make(const RadioConfig& config) {
        Radio* radio = makeRadio(config);
        if (radio == nullptr) {
            return nullptr;
        }
        drivers.emplace_back(radio, config.xcvr ? 2 : 1);
        return dynamic_cast<Driver*>(radio);
    }

    // A link of its own, polled once a tick; its completed replies are counted.
    IcomLink& link(uint8_t address) {
        ownLink = new IcomLink;
        EXPECT_EQ(ownLink->open(address, 1, 0, 0, 0), 1);
        return *ownLink;
    }

    static void onTick(pc::Registers&, std::span<const uint8_t>) {
        ++resident::tickCount;
        while (!late.empty() && late.front().first <= resident::tickCount) {
            current->connection.line().send(late.front().second);
            late.pop_front();
        }
        for (const auto& [driver, polls] : drivers) {
            for (int i = 0; i < polls; ++i) {
                driver->poll();
            }
        }
        if (ownLink != nullptr && ownLink->receiveReply()) {
            ++replies;
        }
    }

    // Runs ticks until `driver` is ready; the ticks taken, or `limit` + 1 when it never was.
    uint32_t ticksUntilReady(Radio& driver, uint32_t limit = 200) {
        for (uint32_t t = 0; t <= limit; ++t) {
            if (driver.isReady()) {
                return t;
            }
            machine.runTicks(1);
        }
        return limit + 1;
    }

    // The frames the PC sent since the last look, once the line has carried them.
    std::vector<Bytes> sent() {
        machine.runTicks(lineTicks);
        std::vector<Bytes> frames;
        for (const std::string& f : bus.frames()) {
            frames.emplace_back(f.begin(), f.end());
        }
        bus.clearFrames();
        return frames;
    }

    static std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

    // The echo goes back a byte at a time, a radio's frames whole: with `answerDelay` set, the
    // radio answers every frame that many ticks late.
    void toBus(uint8_t b) {
        if (cutOffAt && cutOffAt()) {
            cutOffAt = nullptr;
            cut(true);
        }
        if (!cutOff) {
            bus.receive(b);
        }
    }
    // The bus cut off from the PC: nothing reaches the radios and no echo comes back. With the
    // cable pulled the port's modem lines go down too; with it in, the bus is silent.
    void cut(bool off) {
        cutOff = off;
        if (cablePulled) {
            connection.line().setDeviceStatus(
                off ? 0 : pc::UartLine::clearToSend | pc::UartLine::dataSetReady);
        }
    }

    void toComputer(std::string_view bytes) {
        if (cutOff) {
            return;
        }
        if (answerDelay != 0 && bytes.size() > 1) {
            late.emplace_back(resident::tickCount + answerDelay, std::string(bytes));
            return;
        }
        connection.line().send(bytes);
    }

    sim::CivBus bus{[this](std::string_view bytes) { toComputer(bytes); }};
    sim::SerialConnection connection{machine, 1, pc::LineSettings::of(civ::defaultBaud, 0x07),
                                     [this](uint8_t b) { toBus(b); }};
    struct Polled {
        std::unique_ptr<Radio> driver;
        int polls;
        Polled(Radio* r, int p) : driver(r), polls(p) {}
    };
    static inline std::vector<Polled> drivers;
    static inline IcomLink* ownLink = nullptr;
    static inline int replies = 0;
    static inline uint32_t answerDelay = 0;
    static inline std::deque<std::pair<uint32_t, std::string>> late;
    static inline CivStation* current = nullptr;
    static inline bool cutOff = false;
    bool cablePulled = true;
    // Looked at before each byte the PC sends: once it holds, the bus is cut off from that byte.
    static inline std::function<bool()> cutOffAt;
    // Enough for the longest frame to cross the line.
    static constexpr uint32_t lineTicks = 3;
};
