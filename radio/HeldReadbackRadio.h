// A Yaesu CAT radio whose read-back takes the frequency between two transmit statuses and holds
// transmit commands back while the radio transmits or the operator has just retuned it (the
// FT-100 and FT-817). Each awaited reply is taken in a phase of the driver's own; a reply that
// does not come restarts the read-back.
#pragma once

#include "config/ModeConfig.h"
#include "radio/HeldReadback.h"
#include "radio/YaesuCatRadio.h"

#include <cstdint>

class HeldReadbackRadio : public YaesuCatRadio {
public:
    uint16_t isReady() override;
    void poll() override;
    uint16_t readbackChanged() override;
    double readbackFrequency() override;
    uint16_t readbackMode() override;

    uint16_t currentPhase() const { return phase; }
    uint16_t splitOn() const { return split; }
    uint16_t transmitting() const { return state.txActive; }
    uint16_t holding() const { return state.hold; }
    uint32_t quietTicks(uint16_t pollsPerTick) const override {
        return quietTicksWhile(phase != idlePhase, pollsPerTick);
    }
    uint8_t band() const { return state.bandByte; }

protected:
    // As YaesuCatRadio at the radio line's baud rate; the driver is ready while `phase` is
    // `readyPhase`.
    HeldReadbackRadio(const char* radioName, const RadioConfig& config, uint8_t* replyBuffer,
                      uint16_t bufferSize, uint16_t readyPhase);

    // As at selection, without waiting: split set, nothing remembered of what was sent.
    virtual void setUp() = 0;
    // The awaited reply has come whole, in the reply buffer.
    virtual void takeReply() = 0;
    // What the driver forgets of the commands given up on, before the read-back starts over.
    virtual void forgetGivenUp() {}

    // Nothing remembered of what was sent or read but the receive dial and where reads found it.
    void forgetAll();
    // Whether the read-back goes on with a reply in `band`: another band ends it, every value
    // remembered forgotten, or while in doubt has the reply read again (HeldReadback::judgeBand).
    bool goesOnInBand(uint8_t band);

    const uint16_t idlePhase;
    uint16_t phase;
    uint16_t split = 0;
    int32_t lReadFreq = 0;
    uint8_t readModeByte = 0;
    HeldReadback state;
};
