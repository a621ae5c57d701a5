// A radio that speaks the Kenwood text protocol. As a transceiver ("xcvr") it receives on VFO A
// and transmits on VFO B in split, at a fixed 20 Hz resolution; otherwise it works on VFO A
// with a resolution that follows the mode, and moves small distances with "UP" and "DN".
// The receiver is read back with "IF" (status, for the mode) and then "FA" (the frequency).
#pragma once

#include "config/ModeConfig.h"
#include "radio/KenwoodText.h"
#include "radio/LineLink.h"
#include "radio/Radio.h"
#include "radio/RadioWatch.h"

#include <cstdint>

class KenwoodRadio : public Radio {
public:
    // Changes of up to this many steps go out as "UP" or "DN" commands.
    static constexpr int32_t maxStepCommands = 10;

    explicit KenwoodRadio(const RadioConfig& config);
    // Closes the port; the radio keeps its last VFO and split settings.
    ~KenwoodRadio() override = default;

    uint16_t isReady() override;
    void poll() override;
    void setTxFrequency(double hz) override;
    void setTxMode(uint16_t mode) override;
    uint16_t readbackChanged() override;
    void requestReadback() override;
    double readbackFrequency() override;
    uint16_t readbackMode() override;
    void setRxFrequency(double hz) override;
    void setRxMode(uint16_t mode) override;
    void dumpDebug() override;

    const LineLink& port() const { return link; }
    const RadioWatch& radioWatch() const { return watch; }
    int32_t rxStep() const { return lRxStep; }
    int32_t txStep() const { return lTxStep; }

private:
    int32_t stepFor(uint16_t mode) const;
    uint16_t probe();
    // As at selection: split and VFOs set, nothing remembered of what was sent.
    void setUp();
    void sendFrequency(double hz, const char* word, int32_t step, int32_t& last, bool whole);
    void sendMode(uint16_t mode);
    // False for a line taken as not having arrived: ignored, or corrupt.
    bool takeReply(uint16_t length);
    bool takeFrequencyReply(uint16_t length);
    bool takeStatusReply(uint16_t length);

    uint16_t xcvr;
    uint16_t ready = 1;
    int32_t lRxStep = 10;
    int32_t lRxUnits = 0;
    uint16_t rxMode = 0;
    uint16_t changed = 0;
    // A read-back after a set-up, or while the watch is in doubt after a time-out, tells where
    // the dials are, not that the operator moved them; the next receive frequency goes out whole.
    uint16_t untrusted = 0;
    uint16_t rxWholeDue = 0;
    // The read-back's frequency query went out: a frequency reply before it answers none.
    uint16_t frequencyAsked = 0;
    int32_t lTxStep = 10;
    int32_t lTxUnits = 0;
    uint16_t txMode = 0;
    const char* txFreqCommand = kenwood::vfoA;
    const char* rxFreqCommand = kenwood::vfoA;
    LineLink link;
    uint8_t reply[kenwood::lineCapacity];
    char command[kenwood::lineCapacity];
    RadioWatch watch{"kenwood", link};
};
