// A Yaesu FT-847. As a transceiver ("xcvr") it works in satellite mode, receiving on the
// satellite receive VFO and transmitting on the satellite transmit VFO; after every receive
// read-back the driver reads the transmit VFO as well, so that an offset the operator dials
// into it stays on top of every later uplink. Otherwise the main VFO serves both directions.
#pragma once

#include "config/ModeConfig.h"
#include "radio/DialCheck.h"
#include "radio/YaesuCatRadio.h"

#include <cstdint>

class Ft847Radio : public YaesuCatRadio {
public:
    // The reply a read-back awaits.
    enum Pending : uint16_t { noReply = 0, receiveReply = 1, transmitReply = 2 };

    explicit Ft847Radio(const RadioConfig& config);
    // Takes the radio out of satellite mode and CAT, and gives the bytes time to leave.
    ~Ft847Radio() override;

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
    uint32_t quietTicks(uint16_t pollsPerTick) const override {
        return quietTicksWhile(!ready, pollsPerTick);
    }

    uint16_t satelliteMode() const { return satellite; }
    uint16_t pending() const { return pendingReply; }
    int32_t txCorrection() const { return lTxCorrection; }

private:
    void send(uint8_t opcode);
    void sendFrequency(int32_t tenHz, uint8_t opcode);
    // False for a mode the radio has no byte for.
    bool sendMode(uint16_t mode, uint8_t opcode);
    void awaitRead(uint8_t opcode, uint16_t kind);
    void takeReply();
    bool looksShifted(int32_t f, uint8_t modeByte) const;
    bool takeReceive(int32_t f, uint16_t mode);
    bool takeTransmit(int32_t f);
    // As at selection, without waiting: CAT and satellite mode set, the modes sent again.
    void setUp();

    uint16_t pendingReply = noReply;
    uint16_t satellite = 0;
    uint16_t ready = 1;
    uint8_t opRxFreq = 0x01;
    uint8_t opRxMode = 0x07;
    uint8_t opTxFreq = 0x01;
    uint8_t opTxMode = 0x07;
    uint8_t opRead = 0x03;
    int32_t lRxFreq = 0;
    uint16_t rxMode = 0;
    uint16_t changed = 0;
    int32_t lTxFreq = 0;
    int32_t lTxCorrection = 0;
    uint16_t txMode = 0;
    // After a read that found a dial the radio lost, or a transmit offset, the next frequency is
    // sent whatever it is.
    uint16_t rxSendDue = 0;
    uint16_t txSendDue = 0;
    DialCheck rxCheck;
    DialCheck txCheck;
    uint8_t reply[yaesu::frameLength];
};
