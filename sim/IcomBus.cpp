/*
 * A station's radios share one bus, and the bytes between it and the PC pass through here in both
 * directions unless a burst of noise is jamming the line. The list is parsed in make, which hands
 * out only a station with at least one radio; control relies on that when no address is given.
 * Jamming needs a clock, so setClock must be called before a noise command for the burst to block
 * traffic.
 */
#include "sim/IcomBus.h"

#include "sim/Ic821Simulator.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace sim {

namespace {

struct Model {
    std::string_view name;
    uint8_t defaultAddress;
    bool twoBands;
};

constexpr Model models[] = {{"ic821", 0x4C, true}, {"ic910", 0x60, true}, {"icom", 0x58, false}};

const Model* modelNamed(std::string_view name) {
    for (const Model& m : models) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}

const char* modeName(uint8_t mode) {
    static const char* const names[] = {"LSB", "USB", "AM", "CW", "RTTY", "FM", "WFM"};
    // lastMode bounds the index, so the names must reach as far as it does.
    return mode <= IcomSimulator::lastMode ? names[mode] : "?";
}

std::string registerView(const IcomSimulator::Register& r) {
    char text[32];
    // The padding keeps leading zeros: 145000500 is shown as 145.000500.
    std::snprintf(text, sizeof text, "%u.%06u %s", r.hz / 1000000, r.hz % 1000000,
                  modeName(r.mode));
    return text;
}

bool parseHex(std::string_view text, uint8_t& value) {
    unsigned v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    // The whole text must be used up and fit a byte: 6G and 100 both fail, and value is then left
    // alone.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || v > 0xFF) {
        return false;
    }
    value = static_cast<uint8_t>(v);
    return true;
}

} // namespace

// What the radios send is lost in the noise while it lasts.
IcomBus::IcomBus(CivBus::Transmit toComputer)
    : toComputer_(std::move(toComputer)), bus_([this](std::string_view bytes) {
          // The callback keeps this, so the station must not move; make holds it on the heap.
          if (!jammed()) {
              toComputer_(bytes);
          }
      }) {}

void IcomBus::receive(uint8_t byte) {
    if (!jammed()) {
        bus_.receive(byte);
    }
}

bool IcomBus::jammed() const {
    // Without a clock nothing is ever jammed.
    return clock_ && clock_() < jammedUntil_;
}

// Rich in the bytes frames are made of, so that the noise holds frames' beginnings and ends.
void IcomBus::sendNoise(uint32_t bytes, uint32_t baud) {
    static constexpr char frameBytes[] = "\xFE\xFE\xFD\xFC\xFB\xFA\xE0\x60\x58\x00\x03\x04"
                                         "\x05\x06\x07\x45\x01\x90\x35\xD0\xD1\xB0";
    std::string noise;
    for (uint32_t i = 0; i < bytes; ++i) {
        noiseSeed_ = noiseSeed_ * 1103515245u + 12345u;
        // The seed starts at 1 and carries on between bursts, so runs repeat. The first draw is
        // 16838, which modulo 22 picks entry 8; the subtraction leaves out the terminating null.
        noise.push_back(frameBytes[(noiseSeed_ >> 16) % (sizeof frameBytes - 1)]);
    }
    if (clock_) {
        // Set before the noise goes out, so that bytes the PC sends in response are already lost.
        jammedUntil_ = clock_() + bytes * pc::LineSettings::of(baud, 0x07).characterTime();
    }
    // Sent straight to the PC, since the bus's callback would drop it as jammed.
    toComputer_(noise);
}

std::unique_ptr<IcomBus> IcomBus::make(std::string_view list, CivBus::Transmit toComputer) {
    // The constructor is private, out of reach of make_unique.
    std::unique_ptr<IcomBus> station(new IcomBus(std::move(toComputer)));
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        // ic910@60,icom leaves icom for the next round, which has no @ and takes its default
        // address. A comma at the end leaves nothing and is accepted.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        const std::size_t at = item.find('@');
        const Model* model = modelNamed(item.substr(0, at));
        if (model == nullptr) {
            return nullptr;
        }
        uint8_t address = model->defaultAddress;
        if (at != std::string_view::npos && !parseHex(item.substr(at + 1), address)) {
            return nullptr;
        }
        if (!station->add(model->name, address)) {
            return nullptr;
        }
    }
    return station->radios_.empty() ? nullptr : std::move(station);
}

bool IcomBus::add(std::string_view model, uint8_t address) {
    if (bus_.radioAt(address) != nullptr) {
        return false;
    }
    Radio radio{std::string(model), nullptr};
    // Only names from models are passed in by make, so the lookup cannot be null.
    if (modelNamed(model)->twoBands) {
        radio.simulator = std::make_unique<Ic821Simulator>(bus_, address);
    } else {
        radio.simulator = std::make_unique<IcomSimulator>(bus_, address);
        radio.simulator->tuning() = {145900000, IcomSimulator::modeUsb};
    }
    // radios_ is declared after bus_, so the radios are destroyed first and can still detach.
    radios_.push_back(std::move(radio));
    return true;
}

IcomBus::Radio* IcomBus::find(uint8_t address) {
    for (Radio& r : radios_) {
        if (r.simulator->address() == address) {
            return &r;
        }
    }
    return nullptr;
}

std::string IcomBus::view() const {
    std::string text;
    for (const Radio& r : radios_) {
        char address[8];
        std::snprintf(address, sizeof address, "%02X ", r.simulator->address());
        text += text.empty() ? "" : " | ";
        text += address;
        if (const auto* dual = dynamic_cast<const Ic821Simulator*>(r.simulator.get())) {
            text +=
                "main " + registerView(dual->mainBand()) + " sub " + registerView(dual->subBand());
            text += std::string(dual->satellite() ? " SAT" : "") +
                    (dual->splitOn() ? " SPLIT" : "") + (dual->transmitting() ? " TRANSMIT" : "");
        } else {
            text += registerView(r.simulator->tuning());
        }
    }
    return text;
}

bool IcomBus::control(std::string_view line) {
    std::istringstream words{std::string(line)};
    std::string word, value;
    words >> word;
    Radio* radio = &radios_.front();
    if (!word.empty() && word[0] == '@') {
        uint8_t address = 0;
        if (!parseHex(std::string_view(word).substr(1), address) ||
            (radio = find(address)) == nullptr) {
            return false;
        }
        words >> word;
    }
    words >> value;
    IcomSimulator& sim = *radio->simulator;
    // Text that is no number gives 0, which silent and transceive ignore.
    const auto hz = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
    auto* dual = dynamic_cast<Ic821Simulator*>(&sim);
    if (word == "dial") {
        dual ? dual->turnBandDial(false, hz) : sim.turnDial(hz);
    } else if (word == "subdial" && dual) {
        dual->turnBandDial(true, hz);
    } else if (word == "silent") {
        // Any value but on, or none, lets the radio answer again.
        sim.setSilent(value == "on");
    } else if (word == "transceive") {
        sim.setTransceive(value == "on");
    } else if (word == "collide") {
        bus_.collide();
    } else if (word == "noise") {
        std::string baud;
        words >> baud;
        const long b = baud.empty() ? 1200 : std::strtol(baud.c_str(), nullptr, 10);
        // A baud rate that is zero, negative or unreadable becomes 1200.
        sendNoise(static_cast<uint32_t>(hz), static_cast<uint32_t>(b > 0 ? b : 1200));
    } else {
        return false;
    }
    return true;
}

} // namespace sim
