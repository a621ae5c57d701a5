// A Kenwood TS-2000. As a transceiver ("xcvr") it works in satellite mode: VFO A receives,
// VFO B transmits, and after every receive read-back the driver reads VFO B as well, so that an
// offset the operator dials into the transmit VFO stays on top of every later uplink. VFO B is
// moved out of the way once if the first receive frequency falls in its band. Otherwise
// satellite mode is switched off and VFO A serves both directions.
//
// Replies are not collected by their terminator: each query has an answer of known length, and
// the driver counts its bytes, one per poll. On the fast line, where a poll takes every byte
// waiting, a read-back in satellite mode asks for both VFOs at once, so that it is one round trip.
#pragma once

#include "config/ModeConfig.h"
#include "radio/KenwoodText.h"
#include "radio/Radio.h"
#include "radio/RadioWatch.h"
#include "radio/SerialPort.h"

#include <cstdint>

class Ts2000Radio : public Radio {
public:
    static constexpr uint32_t defaultBaud = 9600;
    // Ticks an answer may take, at construction and in a read-back.
    static constexpr uint32_t replyTicks = 18;
    static constexpr uint16_t bufferSize = 80;

    // The reply awaited by a read-back, or by a set-up after the radio was gone. On the fast line
    // a read-back in satellite mode awaits both VFOs in one reply.
    enum Pending : uint16_t {
        noReply = 0,
        readbackReply = 1,
        transmitVfoReply = 2,
        setupReply = 3,
        bothVfosReply = 4
    };

    explicit Ts2000Radio(const RadioConfig& config);
    // Takes the radio out of satellite mode and gives the bytes time to leave.
    ~Ts2000Radio() override;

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

    // Bands the radio tells apart: below 100 MHz, below 300 MHz, below 1 GHz, above.
    static uint16_t bandOf(double hz);

    const SerialPort& port() const { return serial; }
    uint16_t satelliteMode() const { return satellite; }
    int32_t txCorrection() const { return lTxCorrection; }
    uint16_t pending() const { return pendingReply; }
    uint16_t collected() const { return replyCount; }
    const RadioWatch& radioWatch() const { return watch; }

private:
    // The text and ";" in one write; it cancels whatever answer was awaited.
    void send(const char* text);
    void await(uint16_t length, uint16_t kind);
    // Waits at construction for `length` reply bytes, passing over bytes before a reply's start
    // when `framed`; false when they do not come in time.
    bool waitForReply(uint16_t length, bool framed);
    // Each takes one reply byte and tells whether the awaited length is complete.
    bool store(uint8_t byte);
    bool collect(uint8_t byte);
    // The VFO whose frequency the awaited reply starts with.
    char firstVfo() const {
        return pendingReply == transmitVfoReply ? kenwood::vfoB[1] : kenwood::vfoA[1];
    }
    // A backlog of answers: the older ones are dropped, so that the newest is taken next.
    void skipToNewest();
    void takeReply();
    // The frequencies of the awaited answer, as far as it carries them; false when corrupt.
    bool readReply(int32_t& rxHz, uint16_t& mode, int32_t& txHz) const;
    bool readbackAtStart(int32_t& hz, uint16_t& mode) const;
    void takeReadback(int32_t units, uint16_t mode);
    void takeTransmitVfo(int32_t units);
    void takeSetupReply();
    // Drops every byte received and the reply collected so far.
    void dropWaiting();
    // As at selection, without waiting: satellite mode set, nothing remembered of what was sent
    // or corrected, VFO B parked again if need be.
    void setUp();
    bool frequencyAt(uint16_t at, const char* vfo, int32_t& hz) const;
    bool readSetupReply();
    // A frequency command for `units` of 10 Hz.
    void sendFrequency(const char* word, int32_t units);

    uint32_t lDeadline = 0;
    uint16_t pendingReply = noReply;
    uint16_t satellite = 0;
    uint16_t ready = 1;
    uint16_t firstRx = 1;
    int32_t lRxFreq = 0;
    uint16_t rxMode = 0;
    uint16_t changed = 0;
    uint16_t rxBand = 0;
    int32_t lTxFreq = 0;
    int32_t lTxCorrection = 0;
    uint16_t txMode = 0;
    uint16_t txBand = 0;
    SerialPort serial;
    char command[bufferSize];
    uint8_t reply[bufferSize];
    uint16_t replyCount = 0;
    uint16_t replyLength = 0;
    // A read-back after a set-up, or while the watch is in doubt after a time-out, tells where
    // the dials are, not that the operator moved them; the next receive frequency goes out whole.
    uint16_t untrusted = 0;
    uint16_t rxWholeDue = 0;
    RadioWatch watch{"ts2000", serial};
};
