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
    }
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
    default:
        break;
    }
}

void HeldReadbackRadio::forgetAll() {
    startOver();
    state = HeldReadback{};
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
