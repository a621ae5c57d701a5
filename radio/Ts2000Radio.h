// A Kenwood TS-2000. As a transceiver ("xcvr") it works in satellite mode: VFO A receives,
// VFO B transmits, and after every receive read-back the driver reads VFO B as well, so that an
// offset the operator dials into the transmit VFO stays on top of every later uplink. VFO B is
// moved out of the way once if the first receive frequency falls in its band. Otherwise
// satellite mode is switched off and VFO A serves both directions.
//
// Replies are not collected by their terminator: each query has an answer of known length, and
// the link counts its bytes, one per poll. On the fast line, where a poll takes every byte
// waiting, a read-back in satellite mode asks for both VFOs at once, so that it is one round trip.
#pragma once

#include "config/ModeConfig.h"
#include "radio/KenwoodFamilyRadio.h"
#include "radio/LineLink.h"

#include <cstdint>

class Ts2000Radio : public KenwoodFamilyRadio {
public:
    static constexpr uint32_t defaultBaud = 9600;
    // Time an answer may take, at construction and in a read-back.
    static constexpr uint16_t replySeconds = 1;
    static constexpr uint32_t replyTicks = replySeconds * LineLink::ticksPerSecond;

    // The reply awaited by a read-back, or by a set-up after the radio was gone. On the fast line
    // a read-back in satellite mode awaits both VFOs in one reply.
    enum Pending : uint16_t {
        noReply = 0,
        readbackReply = 1,
        transmitVfoReply = 2,
        setupReply = 3,
        bothVfosReply = 4
    };

    // Takes the radio out of satellite mode as it goes, and gives the bytes time to leave.
    explicit Ts2000Radio(const RadioConfig& config);

    void setTxFrequency(double hz) override;
    void setTxMode(uint16_t mode) override;
    void requestReadback() override;
    double readbackFrequency() override;
    void setRxFrequency(double hz) override;
    void setRxMode(uint16_t mode) override;

    // Bands the radio tells apart: below 100 MHz, below 300 MHz, below 1 GHz, above.
    static uint16_t bandOf(double hz);

    uint16_t satelliteMode() const { return satellite; }
    int32_t txCorrection() const { return lTxCorrection; }
    uint16_t collected() const { return link.partialLength(); }

private:
    static const Line satelliteLine;

    // The text and ";" in one write; it cancels whatever answer was awaited.
    void send(const char* text);
    // The same for a query whose answer is then awaited.
    void ask(const char* text, Pending kind);
    // Satellite mode set, the modes sent again, VFO B parked again if need be. In satellite mode
    // the driver is busy until the VFOs are read.
    void setUp() override;
    // What was received is dropped; what waits to be sent still goes out.
    void setUpAgain() override;
    void takeReplies() override;
    void takeReply();
    // The frequencies of the awaited answer, as far as it carries them; false when corrupt.
    bool readReply(int32_t& rxHz, uint16_t& mode, int32_t& txHz) const;
    bool readbackAtStart(int32_t& hz, uint16_t& mode) const;
    bool takeTransmitVfo(int32_t units);
    void takeSetupReply();
    bool frequencyAt(uint16_t at, int32_t& hz) const;
    bool readSetupReply(int32_t& vfoA, int32_t& vfoB);
    // A frequency command for `units` of 10 Hz.
    void sendFrequency(const char* word, int32_t units);

    uint16_t pendingReply = noReply;
    uint16_t satellite = 0;
    uint16_t firstRx = 1;
    int32_t lRxFreq = 0;
    uint16_t rxBand = 0;
    int32_t lTxFreq = 0;
    int32_t lTxCorrection = 0;
    uint16_t txBand = 0;
    // A transmit dial the radio lost, or an offset learned: the next transmit frequency goes
    // whatever it is.
    uint16_t txSendDue = 0;
};
