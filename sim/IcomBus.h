// The Icom radios of a station on one simulated CI-V bus, as quintsim runs them: made from a
// list such as "ic910@60,icom@58" (model, then the CI-V address in hex), shown on one line and
// worked by the operator's controls.
#pragma once

#include "pc/LineSettings.h"
#include "sim/CivBus.h"
#include "sim/IcomSimulator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class IcomBus {
public:
    // The radios of `list` on a bus that sends to `toComputer`; none when the list names a model
    // that is not an Icom, an address twice, or an address that is not one.
    static std::unique_ptr<IcomBus> make(std::string_view list, CivBus::Transmit toComputer);

    using Clock = std::function<pc::Time()>;

    void receive(uint8_t byte);
    // The time a burst of noise lasts is told by it.
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // Each radio's address and bands: "60 main 435.850000 USB sub 145.950000 USB | 58 ...".
    std::string view() const;
    // One control line; false when it is none of the bus's:
    //   [@ADDR] dial HZ        turn the dial (of the main band) of the radio, the first if none
    //   [@ADDR] subdial HZ     turn the dial of the sub band
    //   [@ADDR] silent on|off  the radio stops or starts answering
    //   [@ADDR] transceive on|off  the radio announces its dial on the bus
    //   collide                a collision on the bus
    //   noise N [BAUD]         N bytes of line noise, as long as they take at BAUD (1200 if none):
    //                          meanwhile nothing crosses the bus either way
    bool control(std::string_view line);

    CivBus& bus() { return bus_; }

private:
    struct Radio {
        std::string model;
        std::unique_ptr<IcomSimulator> simulator;
    };
    explicit IcomBus(CivBus::Transmit toComputer);
    bool add(std::string_view model, uint8_t address);
    Radio* find(uint8_t address);
    bool jammed() const;
    void sendNoise(uint32_t bytes, uint32_t baud);

    CivBus::Transmit toComputer_;
    CivBus bus_;
    Clock clock_;
    pc::Time jammedUntil_ = 0;
    uint32_t noiseSeed_ = 1;
    std::vector<Radio> radios_;
};

} // namespace sim
