// A radio that speaks the Kenwood text protocol. As a transceiver ("xcvr") it receives on VFO A
// and transmits on VFO B in split, at a fixed 20 Hz resolution; otherwise it works on VFO A
// with a resolution that follows the mode, and moves small distances with "UP" and "DN".
// The receiver is read back with "IF" (status, for the mode) and then "FA" (the frequency).
#pragma once

#include "config/ModeConfig.h"
#include "radio/KenwoodFamilyRadio.h"
#include "radio/KenwoodText.h"

#include <cstdint>

class KenwoodRadio : public KenwoodFamilyRadio {
public:
    // Changes of up to this many steps go out as "UP" or "DN" commands.
    static constexpr int32_t maxStepCommands = 10;

    // The radio keeps its last VFO and split settings when the driver goes.
    explicit KenwoodRadio(const RadioConfig& config);

    void setTxFrequency(double hz) override;
    void setTxMode(uint16_t mode) override;
    void requestReadback() override;
    double readbackFrequency() override;
    void setRxFrequency(double hz) override;
    void setRxMode(uint16_t mode) override;

    int32_t rxStep() const { return lRxStep; }
    int32_t txStep() const { return lTxStep; }

private:
    int32_t stepFor(uint16_t mode) const;
    // Split and VFOs set.
    void setUp() override;
    void takeReplies() override;
    void sendFrequency(double hz, const char* word, int32_t step, int32_t& last, bool whole);
    void sendMode(uint16_t mode);
    // False for a line taken as not having arrived: ignored, or corrupt.
    bool takeReply(uint16_t length);
    bool takeFrequencyReply(uint16_t length);
    bool takeStatusReply(uint16_t length);

    uint16_t xcvr;
    int32_t lRxStep;
    int32_t lRxUnits = 0;
    // The read-back's frequency query went out: a frequency reply before it answers none.
    uint16_t frequencyAsked = 0;
    int32_t lTxStep;
    int32_t lTxUnits = 0;
    const char* txFreqCommand;
    const char* rxFreqCommand = kenwood::vfoA;
};
