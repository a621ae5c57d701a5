#include "radio/KenwoodRadio.h"

#include "radio/Hertz.h"
#include "radio/KenwoodText.h"

namespace {
constexpr int32_t xcvrStep = 20;
constexpr int32_t wideStep = 100; // fm and am
constexpr int32_t fineStep = 10;
} // namespace

KenwoodRadio::KenwoodRadio(const RadioConfig& config)
    : KenwoodFamilyRadio(config, fixedSpeedLine, "kenwood"), xcvr(config.xcvr),
      lRxStep(xcvr ? xcvrStep : fineStep), lTxStep(lRxStep),
      txFreqCommand(xcvr ? kenwood::vfoB : kenwood::vfoA) {
    if (ok) {
        setUp();
    }
}

// The receive dial stays as the driver last put it or the operator turned it: the next read
// tells whether the radio still holds it. The modes and the transmit dial go again.
void KenwoodRadio::setUp() {
    lTxUnits = 0;
    rxMode = txMode = 0;
    changed = 0;
    link.sendLine(kenwood::receiveOnA);
    link.sendLine(xcvr ? kenwood::transmitOnB : kenwood::transmitOnA);
    link.sendLine(kenwood::fineStepOff);
}

int32_t KenwoodRadio::stepFor(uint16_t mode) const {
    if (xcvr) {
        return xcvrStep;
    }
    return mode == modeFm || mode == modeAm ? wideStep : fineStep;
}

void KenwoodRadio::takeReplies() {
    const uint32_t armed = link.deadline();
    const uint16_t length = link.readNewestLine();
    if (link.strayLinesSeen()) {
        watch.noise(); // so the line just taken may be noise as well
    }
    if (length != 0) {
        if (takeReply(length)) {
            watch.answered();
        } else {
            watch.noise(); // no answer to a read-back query
            link.restoreDeadline(armed);
        }
    }
    startOverAfterTimeout();
}

bool KenwoodRadio::takeReply(uint16_t length) {
    switch (kenwood::classify(reply, length)) {
    case kenwood::ReplyKind::Frequency:
        return frequencyAsked && takeFrequencyReply(length);
    case kenwood::ReplyKind::Status:
        return takeStatusReply(length);
    case kenwood::ReplyKind::Other:
        break;
    }
    return false;
}

bool KenwoodRadio::takeFrequencyReply(uint16_t length) {
    int32_t hz = 0;
    if (!kenwood::replyFrequency(reply, length, hz)) {
        return false;
    }
    const int32_t units = nearestSteps(hz, lRxStep);
    if (!takeDial(units, lRxUnits, lRxStep)) {
        requestReadback();
        return true;
    }
    untrusted = 0;
    ready = 1;
    return true;
}

bool KenwoodRadio::takeStatusReply(uint16_t length) {
    if (length <= kenwood::statusModeDigit + 1) {
        return false; // too short to hold the mode
    }
    uint16_t mode = 0;
    // While the radio transmits, the record shows the transmit side; the mode is not taken.
    if (reply[kenwood::statusTransmitting] == '0' &&
        kenwood::statusModeCode(reply[kenwood::statusModeDigit], mode)) {
        rxMode = mode;
        lRxStep = stepFor(rxMode);
    }
    link.sendLine(kenwood::vfoA);
    frequencyAsked = 1;
    return true;
}

void KenwoodRadio::setTxFrequency(double hz) {
    sendFrequency(hz, txFreqCommand, lTxStep, lTxUnits, false);
}

void KenwoodRadio::setTxMode(uint16_t mode) {
    if (mode == modeNone || mode > modeFsk || mode == txMode) {
        return;
    }
    txMode = mode;
    if (xcvr) {
        // The mode command sets the receive VFO's mode: receive on B for a moment.
        link.sendLine(kenwood::receiveOnB);
        sendMode(mode);
        link.sendLine(kenwood::receiveOnA);
        link.sendLine(kenwood::transmitOnB);
    } else {
        sendMode(mode);
    }
    lTxStep = stepFor(mode);
}

void KenwoodRadio::requestReadback() {
    frequencyAsked = 0;
    askStatus();
}

double KenwoodRadio::readbackFrequency() {
    changed = 0;
    return static_cast<double>(lRxStep) * static_cast<double>(lRxUnits);
}

void KenwoodRadio::setRxFrequency(double hz) {
    changed = 0;
    sendFrequency(hz, rxFreqCommand, lRxStep, lRxUnits, rxWholeDue != 0);
    rxWholeDue = 0;
}

void KenwoodRadio::setRxMode(uint16_t mode) {
    if (mode == modeNone || mode > modeFsk || mode == rxMode) {
        return;
    }
    rxMode = mode;
    sendMode(mode);
    lRxStep = stepFor(mode);
}

void KenwoodRadio::sendMode(uint16_t mode) {
    if (kenwood::buildModeCommand(command, mode)) {
        link.sendLine(command, kenwood::modeCommandLength);
    }
}

// `whole`: the full command even for a value that seems sent already, since the radio may
// stand elsewhere.
void KenwoodRadio::sendFrequency(double hz, const char* word, int32_t step, int32_t& last,
                                 bool whole) {
    const int32_t units = nearestSteps(wholeHertz(hz), step);
    if (units == last && !whole) {
        return;
    }
    const int64_t d = static_cast<int64_t>(units) - last;
    last = units;
    if (!xcvr && !whole && d >= -maxStepCommands && d <= maxStepCommands) {
        // The radio moves one step of the current mode per command.
        for (int64_t i = 0; i < (d > 0 ? d : -d); ++i) {
            link.sendLine(d > 0 ? kenwood::stepUp : kenwood::stepDown);
        }
        return;
    }
    kenwood::buildFrequencyCommand(command, word,
                                   static_cast<uint32_t>(units) * static_cast<uint32_t>(step));
    link.sendLine(command);
}
