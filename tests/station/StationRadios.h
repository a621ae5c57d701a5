// Every driver on a serial line with its simulated radio, as the station tests work them: the
// soak's day of passes and the fault matrix. A new driver joins by adding its row to
// `stationRadios`.
#pragma once

#include "config/ModeConfig.h"
#include "radio/Ft736Radio.h"
#include "radio/IcomLink.h"
#include "radio/KenwoodText.h"
#include "radio/Ts2000Radio.h"
#include "radio/YaesuCat.h"
#include "sim/CivBus.h"
#include "sim/Ft100Simulator.h"
#include "sim/Ft736Simulator.h"
#include "sim/Ft817Simulator.h"
#include "sim/Ft847Simulator.h"
#include "sim/Ic821Simulator.h"
#include "sim/IcomSimulator.h"
#include "sim/KenwoodSimulator.h"
#include "sim/Ts2000Simulator.h"
#include "sim/Ts790Simulator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

using Transmit = std::function<void(std::string_view)>;

// A simulated radio as the station tests work it: bytes from the PC in, the receive dial's knob,
// and every frequency its front panel shows; for a radio whose driver learns what the operator
// adds on the transmit dial, that knob and the key (empty for the others).
struct Device {
    std::function<void(uint8_t)> receive;
    std::function<void(int32_t)> turnDial;
    std::function<std::vector<uint32_t>()> panel;
    std::shared_ptr<void> owner;
    std::function<void(int32_t)> turnTransmitDial = {};
    std::function<void(bool)> key = {};
    // Where a bus's echo of the PC's bytes goes instead of with the radio's answers: it is the
    // line's own, which a radio answering late, twice or by halves does not touch.
    std::function<void(Transmit)> echoApart = {};
};
// The line's time, for a radio that tells a pause between the bytes of a command.
using Clock = sim::CatSimulator::Clock;

// One driver: how its station is configured, its line, and its simulated radio.
struct StationRadio {
    const char* name;
    uint16_t type;
    uint16_t xcvr;
    uint32_t baud;
    Device (*make)(Transmit transmit, const Clock& clock);
};

inline std::vector<uint32_t> vfos(const sim::KenwoodSimulator::Dial& dial) {
    return {dial.a.hz, dial.b.hz};
}

inline std::vector<uint32_t> vfos(const sim::SplitCatSimulator::Dial& dial) {
    return {dial.a.hz, dial.b.hz};
}

inline std::vector<uint32_t> vfos(const sim::Ft847Simulator::Panel& panel) {
    return {panel.main.hz, panel.satelliteRx.hz, panel.satelliteTx.hz};
}

template <typename S> std::vector<uint32_t> panelOf(const S& radio) {
    return vfos(radio.dial());
}

template <> inline std::vector<uint32_t> panelOf(const sim::Ft847Simulator& radio) {
    return vfos(radio.panel());
}

template <> inline std::vector<uint32_t> panelOf(const sim::Ts790Simulator& radio) {
    std::vector<uint32_t> shown = vfos(radio.band(sim::Ts790Simulator::transmitBand));
    for (const uint32_t hz : vfos(radio.band(sim::Ts790Simulator::receiveBand))) {
        shown.push_back(hz);
    }
    return shown;
}

template <typename S> Device kenwoodFamily(Transmit transmit, const Clock&) {
    auto radio = std::make_shared<S>(std::move(transmit));
    return {[radio](uint8_t b) { radio->receive(b); }, [radio](int32_t hz) { radio->turnDial(hz); },
            [radio] { return panelOf(*radio); }, radio};
}

template <typename S> Device catRadio(Transmit transmit, const Clock& clock) {
    Device device = kenwoodFamily<S>(std::move(transmit), clock);
    std::static_pointer_cast<S>(device.owner)->setClock(clock);
    return device;
}

// A radio whose transmit dial the operator can turn; the key is held down only where the radio
// shows the transmit side just while it transmits.
template <typename S, Device (*make)(Transmit, const Clock&)>
Device withTransmitDial(Transmit transmit, const Clock& clock) {
    Device device = make(std::move(transmit), clock);
    auto radio = std::static_pointer_cast<S>(device.owner);
    device.turnTransmitDial = [radio](int32_t hz) { radio->turnTransmitDial(hz); };
    device.key = [](bool) {};
    return device;
}

inline Device ts790(Transmit transmit, const Clock& clock) {
    Device device = withTransmitDial<sim::Ts790Simulator, kenwoodFamily<sim::Ts790Simulator>>(
        std::move(transmit), clock);
    auto radio = std::static_pointer_cast<sim::Ts790Simulator>(device.owner);
    device.key = [radio](bool down) { radio->key(down); };
    return device;
}

// A command-only radio: it has no dial the tuner could see turned.
inline Device ft736(Transmit, const Clock&) {
    auto radio = std::make_shared<sim::Ft736Simulator>();
    return {[radio](uint8_t b) { radio->receive(b); }, [](int32_t) {},
            [radio] {
                return std::vector<uint32_t>{radio->receiver().hz, radio->transmitter().hz};
            },
            radio};
}

inline std::vector<uint32_t> bandsOf(const sim::IcomSimulator& radio) {
    return {radio.tuning().hz};
}

inline std::vector<uint32_t> bandsOf(const sim::Ic821Simulator& radio) {
    return {radio.mainBand().hz, radio.subBand().hz};
}

// An Icom radio alone on its CI-V bus, at address 0 as the station leaves it.
template <typename S> Device icomBus(Transmit transmit, const Clock&) {
    struct Bus {
        sim::CivBus bus;
        S radio{bus, 0};
        Transmit echo;
        explicit Bus(Transmit t) : bus(std::move(t)) {}
    };
    auto bus = std::make_shared<Bus>(std::move(transmit));
    Device device{[bus](uint8_t b) {
                      if (bus->echo) {
                          bus->echo(std::string_view(reinterpret_cast<const char*>(&b), 1));
                      }
                      bus->bus.receive(b);
                  },
                  [bus](int32_t hz) { bus->radio.turnDial(hz); },
                  [bus] { return bandsOf(bus->radio); }, bus};
    device.echoApart = [bus](Transmit echo) {
        bus->bus.setEcho(false);
        bus->echo = std::move(echo);
    };
    return device;
}

inline const std::vector<StationRadio> stationRadios = {
    {"kenwood", radioKenwood, 0, kenwood::lineBaud, kenwoodFamily<sim::KenwoodSimulator>},
    {"kenwood xcvr", radioKenwood, 1, kenwood::lineBaud, kenwoodFamily<sim::KenwoodSimulator>},
    {"ts790", radioTs790, 0, kenwood::lineBaud, ts790},
    {"ts790 xcvr", radioTs790, 1, kenwood::lineBaud, ts790},
    {"ts2000", radioTs2000, 0, Ts2000Radio::defaultBaud,
     withTransmitDial<sim::Ts2000Simulator, kenwoodFamily<sim::Ts2000Simulator>>},
    {"ts2000 xcvr", radioTs2000, 1, Ts2000Radio::defaultBaud,
     withTransmitDial<sim::Ts2000Simulator, kenwoodFamily<sim::Ts2000Simulator>>},
    {"ft736", radioFt736, 0, Ft736Radio::lineBaud, ft736},
    {"ft736 xcvr", radioFt736, 1, Ft736Radio::lineBaud, ft736},
    {"ft847", radioFt847, 0, yaesu::defaultBaud,
     withTransmitDial<sim::Ft847Simulator, catRadio<sim::Ft847Simulator>>},
    {"ft847 xcvr", radioFt847, 1, yaesu::defaultBaud,
     withTransmitDial<sim::Ft847Simulator, catRadio<sim::Ft847Simulator>>},
    {"ft817", radioFt817, 0, yaesu::defaultBaud, catRadio<sim::Ft817Simulator>},
    {"ft817 xcvr", radioFt817, 1, yaesu::defaultBaud, catRadio<sim::Ft817Simulator>},
    {"ft100", radioFt100, 0, yaesu::defaultBaud, catRadio<sim::Ft100Simulator>},
    {"ft100 xcvr", radioFt100, 1, yaesu::defaultBaud, catRadio<sim::Ft100Simulator>},
    {"icom", radioIcom, 0, civ::defaultBaud, icomBus<sim::IcomSimulator>},
    {"ic821 xcvr", radioIc821, 1, civ::defaultBaud, icomBus<sim::Ic821Simulator>},
    {"ic910", radioIc910, 0, civ::defaultBaud, icomBus<sim::Ic821Simulator>},
    {"ic910 xcvr", radioIc910, 1, civ::defaultBaud, icomBus<sim::Ic821Simulator>},
};

// An inverting linear transponder worked with the radio alone, on COM1.
inline ModeConfig stationOf(const StationRadio& radio) {
    ModeConfig mode{};
    mode.mainPlanConfig = {planInvertingTransponder, 435.64e6, 581.605e6, modeUsb, 0};
    mode.secondPlanConfig = {planInvertingTransponder, 0, 581.605e6, 0, 0};
    mode.rx.type = radio.type;
    mode.rx.xcvr = radio.xcvr;
    mode.rx.port = 1;
    mode.rx.baud = static_cast<uint16_t>(radio.baud);
    return mode;
}
