/*
 * Drives a read-back one reply at a time: while `phase` differs from `idlePhase`, `poll` hands
 * each whole reply to the driver's `takeReply`, and a time-out requests the read-back afresh.
 */
#include "radio/HeldReadbackRadio.h"

HeldReadbackRadio::HeldReadbackRadio(const char* radioName, const RadioConfig& config,
                                     uint8_t* replyBuffer, uint16_t bufferSize, uint16_t readyPhase)
    : YaesuCatRadio(radioName, config, config.baud, replyBuffer, bufferSize), idlePhase(readyPhase),
      phase(readyPhase) {}

uint16_t HeldReadbackRadio::isReady() {
    return phase == idlePhase ? 1 : 0;
}

void HeldReadbackRadio::poll() {
    if (watch.setupDue()) {
        setUp();
        setUpAgainDone();
    }
    // Tested after the set-up, so a phase that `setUp` changes already counts in this poll.
    if (phase == idlePhase) {
        return;
    }
    switch (takeWaiting()) {
    case CatLink::Take::complete:
        takeReply();
        break;
    case CatLink::Take::timedOut:
        giveUp();
        forgetGivenUp();
        requestReadback();
        break;
    // `phase` stays as it is, so the next poll looks again.
    default:
        break;
    }
}

void HeldReadbackRadio::forgetAll() {
    startOver();
    // Copied out first, since the assignment below resets all of `state`, `changed` and `hold`
    // included.
    const int32_t dial = state.lRxFreq;
    const DialCheck check = state.check;
    state = HeldReadback{};
    // The operator's or the driver's: the next read tells whether the radio still holds it.
    state.lRxFreq = dial;
    state.check = check;
}

uint16_t HeldReadbackRadio::readbackChanged() {
    return state.changed;
}

double HeldReadbackRadio::readbackFrequency() {
    return state.takeFrequency();
}

uint16_t HeldReadbackRadio::readbackMode() {
    return state.rxMode;
}

// On false the caller must leave `phase` alone: it is idle already, or a new read-back has been
// requested.
bool HeldReadbackRadio::goesOnInBand(uint8_t band) {
    switch (state.judgeBand(band, trusted())) {
    case HeldReadback::Band::other:
        phase = idlePhase;
        return false;
    case HeldReadback::Band::readAgain:
        requestReadback();
        return false;
    case HeldReadback::Band::same:
        break;
    }
    return true;
}
