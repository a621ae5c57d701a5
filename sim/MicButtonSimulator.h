// A simulated radio without computer control whose microphone UP and DOWN buttons are wired to
// the data lines of a printer port: each press (the line going high) steps the dial once.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

class MicButtonSimulator {
public:
    static constexpr uint8_t upLine = 0x01;
    static constexpr uint8_t downLine = 0x02;

    MicButtonSimulator(uint32_t startHz, uint32_t stepHz) : startHz_(startHz), stepHz_(stepHz) {}

    // The data lines as the printer port now drives them.
    void dataLines(uint8_t value);

    int32_t ups() const { return ups_; }
    int32_t downs() const { return downs_; }
    // The dial: where the operator left it plus the net steps.
    uint32_t hz() const;
    std::string view() const;

private:
    uint32_t startHz_;
    uint32_t stepHz_;
    uint8_t lines_ = 0;
    int32_t ups_ = 0;
    int32_t downs_ = 0;
};

} // namespace sim
