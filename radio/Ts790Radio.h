// A Kenwood TS-790: two bands, each with its own VFOs, one of them under control at a time
// ("DC0" the transmit band, "DC1" the receive band). As a transceiver ("xcvr") it receives on
// VFO A of the "DC1" band and transmits on VFO B of the "DC0" band; control rests on the receive
// band and every transmit command is framed by "LK1", "DC0" ... "DC1", "LK0". Otherwise control
// stays on the "DC0" band and VFO B serves both directions.
//
// A read-back ("IF") that shows the transmit side teaches the driver the offset the operator
// has put on the transmit VFO; until one shows the receive side again, it commands nothing.
#pragma once

#include "config/ModeConfig.h"
#include "radio/KenwoodFamilyRadio.h"
#include "radio/KenwoodText.h"

#include <cstdint>

class Ts790Radio : public KenwoodFamilyRadio {
public:
    // The transmit step when the radio line gives none.
    static constexpr int32_t defaultTxStep = 100;

    // The radio stays as the last commands left it when the driver goes.
    explicit Ts790Radio(const RadioConfig& config);

    void setTxFrequency(double hz) override;
    void setTxMode(uint16_t mode) override;
    void requestReadback() override;
    double readbackFrequency() override;
    void setRxFrequency(double hz) override;
    void setRxMode(uint16_t mode) override;

    int32_t rxStep() const { return lRxStep; }
    int32_t txStep() const { return lTxStep; }
    int32_t txOffset() const { return lTxOffset; }
    uint16_t transmitShown() const { return txShown; }

private:
    static int32_t rxStepFor(uint16_t mode);
    int32_t txStepFor(uint16_t mode) const;
    // Bands set up.
    void setUp() override;
    bool takeTransmitDial(int32_t units);
    void takeReplies() override;
    void beginTx();
    void endTx();
    void sendFrequency(const char* word, int32_t step, int32_t units);
    void sendMode(uint16_t mode);
    // False for a line taken as not having arrived: not a status record, or corrupt.
    bool takeStatus(uint16_t length);

    uint16_t xcvr;
    uint16_t txShown = 0;
    uint16_t rxEnabled = 0;
    double pendingRxHz = 0.0;
    const char* rxFreqCommand;
    int32_t lRxStep = 20;
    int32_t lRxUnits = 0;
    int32_t lConfigStep;
    int32_t lTxStep;
    int32_t lTxNominal = 0;
    int32_t lTxOffset = 0;
    int32_t lTxUnits = 0;
};
