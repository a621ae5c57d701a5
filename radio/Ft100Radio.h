// A Yaesu FT-100. Commands are not answered and go out without waiting; only a read-back
// waits, for the short status, the status record with frequency and mode, and the short status
// again, and takes the frequency only when neither status marks the radio transmitting. As a
// transceiver ("xcvr") it works in split, receiving on VFO A and transmitting on VFO B, and
// every transmit command is framed by a switch to VFO B and back. While the radio transmits,
// or the operator has just retuned it, transmit commands are held back.
#pragma once

#include "config/ModeConfig.h"
#include "radio/HeldReadbackRadio.h"

#include <cstdint>

class Ft100Radio : public HeldReadbackRadio {
public:
    static constexpr uint16_t statusLength = 9;
    static constexpr uint16_t recordLength = 32;

    // What a read-back awaits; `idle` when none runs.
    enum Phase : uint16_t { statusBeforeRead = 1, statusRecord = 2, statusAfterRead = 3, idle = 4 };

    explicit Ft100Radio(const RadioConfig& config);
    // Turns split off and gives the bytes time to leave.
    ~Ft100Radio() override;

    void setTxFrequency(double hz) override;
    void setTxMode(uint16_t mode) override;
    void requestReadback() override;
    void setRxFrequency(double hz) override;
    void setRxMode(uint16_t mode) override;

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
    void setUp() override;
    void takeReply() override;
    void takeStatus(uint16_t afterRead);
    void takeRecord();

    uint8_t reply[recordLength];
};
