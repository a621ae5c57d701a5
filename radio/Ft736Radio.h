// A Yaesu FT-736 driven through its CAT port. The radio is only commanded: five-byte commands,
// nothing read back. Frequencies are held in steps of 10 Hz (100 Hz in fm); the operator's
// Caps-Lock tuning keys move the receiver and stand in for a read-back, Left/Right as a retuned
// dial, Up/Down as a fine offset the tuner does not see. As a transceiver ("xcvr") it works in
// satellite mode with its satellite receive and transmit commands. A radio that stays silent
// cannot be told from one that listens; one whose line went and came back (switched off and on,
// its cable replugged) is set up again and gets its modes and frequencies once more.
#pragma once

#include "config/ModeConfig.h"
#include "radio/KeyboardTuning.h"
#include "radio/YaesuCatRadio.h"

#include <cstdint>

class Ft736Radio : public YaesuCatRadio {
public:
    // The radio's CAT speed is fixed at the family's 4800 baud.
    static constexpr uint32_t lineBaud = yaesu::defaultBaud;

    // Opcodes (the command's fifth byte).
    static constexpr uint8_t catOn = 0x00;
    static constexpr uint8_t catOff = 0x80;
    static constexpr uint8_t satelliteOn = 0x0E;
    static constexpr uint8_t setFrequency = 0x01;
    static constexpr uint8_t setMode = 0x07;
    static constexpr uint8_t satelliteRxFrequency = 0x1E;
    static constexpr uint8_t satelliteRxMode = 0x17;
    static constexpr uint8_t satelliteTxFrequency = 0x2E;
    static constexpr uint8_t satelliteTxMode = 0x27;

    explicit Ft736Radio(const RadioConfig& config);
    // CAT off, a second for the radio to take it, then the port and the keyboard are let go.
    ~Ft736Radio() override;

    void poll() override;
    // Both receive counts; nothing of whether the radio answers, since it never does.
    void dumpDebug() override;
    void setTxFrequency(double hz) override;
    // It never answers, so it is never silent either.
    const RadioWatch* answerWatch() const override { return nullptr; }
    void setTxMode(uint16_t mode) override;
    uint16_t readbackChanged() override;
    void requestReadback() override;
    double readbackFrequency() override;
    uint16_t readbackMode() override;
    void setRxFrequency(double hz) override;
    void setRxMode(uint16_t mode) override;

    int32_t rxStep() const { return lRxStep; }
    int32_t rxVfoSteps() const { return lRxVFOSteps; }
    int32_t rxOffsetSteps() const { return lRxOffsetSteps; }
    int32_t txStep() const { return lTxStep; }
    int32_t txSteps() const { return lTxSteps; }

private:
    static int32_t stepFor(uint16_t mode);
    void setUp();
    void sendFrequency(int32_t steps, int32_t step, uint8_t opcode);
    // False for a mode the radio has no byte for.
    bool sendMode(uint16_t mode, uint8_t opcode);

    uint8_t opRxFreq = setFrequency;
    uint8_t opRxMode = setMode;
    uint8_t opTxFreq = setFrequency;
    uint8_t opTxMode = setMode;
    int32_t lRxStep = 10;
    int32_t lRxVFOSteps = 0;
    int32_t lRxOffsetSteps = 0;
    int32_t lRxActualSteps = 0;
    uint16_t rxMode = 0;
    int32_t lTxStep = 10;
    int32_t lTxSteps = 0;
    int32_t lTxSentSteps = 0;
    uint16_t txMode = 0;
    KeyboardTuning keys;
    uint16_t xcvr;
    // Set when the radio must get both frequencies again whatever was sent before.
    uint16_t resend = 0;
};
