// What the tuner knows of a radio: readiness, dial frequencies and modes to command, and the
// receiver's read-back. Every driver derives from this and overrides what its radio supports.
// Calls other than construction and destruction come from the timer tick and never wait.
#pragma once

#include "resident/ResidentObject.h"

#include <cstdint>

class RadioWatch;

class Radio : public ResidentObject {
public:
    // A driver constructor clears this when the driver cannot work; the factory then destroys it.
    uint16_t ok = 1;

    Radio(const Radio&) = delete;
    Radio& operator=(const Radio&) = delete;

    // Declared in the order of the radio's operation table.
    virtual ~Radio() = default;
    virtual uint16_t isReady();
    virtual void poll();
    virtual void dumpDebug();
    virtual void setTxFrequency(double hz);
    virtual void setTxMode(uint16_t mode);
    // Nonzero when the operator has retuned the receiver since the last command or report.
    virtual uint16_t readbackChanged();
    virtual void requestReadback();
    virtual double readbackFrequency();
    virtual uint16_t readbackMode();
    virtual void setRxFrequency(double hz);
    virtual void setRxMode(uint16_t mode);
    // Whether the radio answers, for a radio that replies; null for one that never does.
    virtual const RadioWatch* answerWatch() const;

    // 1 once after the driver set its radio up again, its line back or the radio answering after
    // silence: the tuner then brings it to the dials of the latest velocity without waiting for
    // another.
    virtual uint16_t takeSetUpAgain();

    // Ticks from now whose polls (`pollsPerTick` of them each), with no new bytes from the
    // radio, send it nothing and leave the driver as the tuner sees it (still busy, the same
    // read-back): a host tuner sleeps through them. 0 when the next tick may act;
    // resident::quietForever when only new bytes can.
    virtual uint32_t quietTicks(uint16_t pollsPerTick) const;

protected:
    Radio() = default;
    void setUpAgainDone() { setUpDone = 1; }

private:
    uint16_t setUpDone = 0;
};
