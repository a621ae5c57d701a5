// A radio without computer control, stepped by its microphone's UP and DOWN buttons wired to
// the data lines of a printer port: one step per one-tick pulse, each followed by a tick without
// one. The driver counts the pulses to know where the radio is and never hears from it; the
// operator's Caps-Lock tuning keys stand in for a read-back (Left/Right retune the target, Up/Down
// add a standing offset, the letters choose the mode reported).
#pragma once

#include "config/ModeConfig.h"
#include "radio/KeyboardTuning.h"
#include "radio/ParallelPort.h"
#include "radio/Radio.h"

#include <cstdint>

class MicButtonRadio : public Radio {
public:
    // Data lines.
    static constexpr uint8_t upLine = 0x01;
    static constexpr uint8_t downLine = 0x02;
    static constexpr uint8_t onTargetLine = 0x04;
    static constexpr int32_t defaultStep = 100;

    explicit MicButtonRadio(const RadioConfig& config);
    // Data lines to 0 and the port let go, then the keyboard.
    ~MicButtonRadio() override;

    void poll() override;
    void setTxFrequency(double hz) override;
    uint16_t readbackChanged() override;
    void requestReadback() override;
    double readbackFrequency() override;
    uint16_t readbackMode() override;
    void setRxFrequency(double hz) override;
    void setRxMode(uint16_t mode) override;

    int32_t target() const { return lTarget; }
    int32_t offset() const { return lOffset; }
    int32_t position() const { return lPosition; }
    int32_t step() const { return lStep; }
    const ParallelPort& port() const { return lpt; }

private:
    int32_t lTarget = 0;
    int32_t lOffset = 0;
    int32_t lPosition = 0;
    int32_t lStep = defaultStep;
    uint16_t mode = modeNone;
    uint16_t pulsing = 1;
    ParallelPort lpt;
    KeyboardTuning keys;
};
