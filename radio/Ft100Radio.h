// A Yaesu FT-100. Commands are not answered and go out without waiting; only a read-back
// waits, for the short status, the status record with frequency and mode, and the short status
// again, and takes the frequency only when neither status marks the radio transmitting. As a
// transceiver ("xcvr") it works in split, receiving on VFO A and transmitting on VFO B, and
// every transmit command is framed by a switch to VFO B and back. While the radio transmits,
// or the operator has just retuned it, transmit commands are held back.
#pragma once

#include "config/ModeConfig.h"
#include "radio/HeldReadback.h"
#include "radio/YaesuCatRadio.h"

#include <cstdint>

class Ft100Radio : public YaesuCatRadio {
public:
    static constexpr uint16_t statusLength = 9;
    static constexpr uint16_t recordLength = 32;

    // What a read-back awaits; `idle` when none runs.
    enum Phase : uint16_t { statusBeforeRead = 1, statusRecord = 2, statusAfterRead = 3, idle = 4 };

    explicit Ft100Radio(const RadioConfig& config);
    // Turns split off and gives the bytes time to leave.
    ~Ft100Radio() override;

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

    uint16_t currentPhase() const { return phase; }
    uint16_t splitOn() const { return split; }
    uint16_t transmitting() const { return state.txActive; }
    uint16_t holding() const { return state.hold; }
    uint8_t band() const { return state.bandByte; }

private:
    void send(uint8_t opcode);
    void sendWith(uint8_t parameter, uint8_t opcode);
    void selectVfo(uint8_t vfo);
    // Split as the radio line asks, VFO A in use.
    void sendSplit();
    // With split, transmit frames go to VFO B, and the radio back to VFO A after them.
    void toTransmitVfo();
    void backToReceiveVfo();
    void sendFrequency(int32_t tenHz);
    void sendMode(uint16_t mode);
    void read(uint8_t opcode, uint16_t length, uint16_t next);
    void takeReply();
    // As at selection, without waiting: split set, nothing remembered of what was sent.
    void setUp();
    void takeStatus(uint16_t afterRead);
    void takeRecord();

    uint16_t phase = idle;
    uint16_t split = 0;
    int32_t lReadFreq = 0;
    uint8_t readModeByte = 0;
    HeldReadback state;
    uint8_t reply[recordLength];
};
