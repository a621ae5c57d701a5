#include "radio/Ts790Radio.h"

#include "radio/Hertz.h"
#include "radio/KenwoodText.h"

namespace {

constexpr int32_t fmStep = 100;
constexpr int32_t rxStepOtherModes = 20;
// am and fsk are sent as usb, which the radio has.
constexpr char modeDigits[] = "0123422";
// Columns of the status record beyond the common ones.
constexpr uint16_t frequencyDigits = 11;
constexpr uint16_t sideColumn = 23; // blank on the receive side
constexpr uint8_t receiveSide = ' ';
// Status mode digits "0" to "7"; the radio has no am or fsk to report.
constexpr uint16_t statusModes[] = {0, 1, 2, 3, 4, 0, 0, 3};
constexpr uint16_t statusModeCount = sizeof statusModes / sizeof statusModes[0];

} // namespace

Ts790Radio::Ts790Radio(const RadioConfig& config)
    : KenwoodFamilyRadio(config, fixedSpeedLine, "ts790"), xcvr(config.xcvr),
      rxEnabled(xcvr ? 0 : 1), rxFreqCommand(xcvr ? kenwood::vfoA : kenwood::vfoB),
      lConfigStep(config.address != 0 ? config.address : defaultTxStep), lTxStep(lConfigStep) {
    if (ok) {
        setUp();
    }
}

// The receive dial and the operator's transmit offset stay: the next read tells whether the
// radio still holds the dial. The modes and the transmit dial go again.
void Ts790Radio::setUp() {
    txShown = 0;
    changed = 0;
    rxMode = txMode = 0;
    lTxUnits = 0;
    link.sendLine(kenwood::controlMainBand);
    link.sendLine(kenwood::finestStep);
    link.sendLine(kenwood::workVfoB);
    if (xcvr) {
        link.sendLine(kenwood::controlSubBand);
        link.sendLine(kenwood::finestStep);
        link.sendLine(kenwood::workVfoA);
    }
}

int32_t Ts790Radio::rxStepFor(uint16_t mode) {
    return mode == modeFm ? fmStep : rxStepOtherModes;
}

int32_t Ts790Radio::txStepFor(uint16_t mode) const {
    return mode == modeFm ? fmStep : lConfigStep;
}

void Ts790Radio::takeReplies() {
    const uint32_t armed = link.deadline();
    const uint16_t length = link.readNewestLine();
    if (length != 0) {
        if (takeStatus(length)) {
            watch.answered();
            return;
        }
        // Whatever else the radio says, the read-back is still owed an answer.
        link.restoreDeadline(armed);
    }
    startOverAfterTimeout();
}

bool Ts790Radio::takeStatus(uint16_t length) {
    if (kenwood::classify(reply, length) != kenwood::ReplyKind::Status ||
        length <= kenwood::statusModeDigit + 1) {
        return false;
    }
    int32_t hz = 0;
    if (!kenwood::decimalField(reply + kenwood::statusFrequency, frequencyDigits, hz)) {
        return false; // line noise in the digits: never tune by it
    }
    if (xcvr && reply[sideColumn] != receiveSide) {
        txShown = 1;
        if (!takeTransmitDial(nearestSteps(hz, lTxStep))) {
            requestReadback();
            return true;
        }
    } else {
        const uint16_t digit = static_cast<uint16_t>(reply[kenwood::statusModeDigit] - '0');
        if (digit >= statusModeCount) {
            return false;
        }
        txShown = 0;
        rxMode = statusModes[digit];
        lRxStep = rxStepFor(rxMode);
        if (!takeDial(nearestSteps(hz, lRxStep), lRxUnits, lRxStep)) {
            requestReadback();
            return true;
        }
    }
    untrusted = 0;
    ready = 1;
    return true;
}

// The offset the operator dialled on the transmit side, on top of the nominal uplink; false
// when the dial must be read again before it counts.
bool Ts790Radio::takeTransmitDial(int32_t units) {
    switch (txCheck.judge(stepsToHertz(units, lTxStep), stepsToHertz(lTxUnits, lTxStep), doubt())) {
    case DialCheck::Finding::readAgain:
        return false;
    case DialCheck::Finding::retuned:
        lTxOffset = units - lTxNominal;
        break;
    case DialCheck::Finding::lost:
        lTxUnits = 0; // sent again
        break;
    case DialCheck::Finding::unmoved:
        break;
    }
    return true;
}

void Ts790Radio::beginTx() {
    if (xcvr) {
        link.sendLine(kenwood::panelLocked);
        link.sendLine(kenwood::controlMainBand);
    }
}

void Ts790Radio::endTx() {
    if (xcvr) {
        link.sendLine(kenwood::controlSubBand);
        link.sendLine(kenwood::panelUnlocked);
    }
}

void Ts790Radio::setTxFrequency(double hz) {
    lTxNominal = nearestSteps(wholeHertz(hz), lTxStep);
    if (txShown) {
        return;
    }
    const int32_t units = static_cast<int32_t>(static_cast<int64_t>(lTxNominal) + lTxOffset);
    if (units == lTxUnits) {
        return;
    }
    lTxUnits = units;
    beginTx();
    sendFrequency(kenwood::vfoB, lTxStep, lTxUnits);
    endTx();
    if (!rxEnabled) {
        rxEnabled = 1;
        setRxFrequency(pendingRxHz);
    }
}

void Ts790Radio::setTxMode(uint16_t mode) {
    if (mode == modeNone || mode > modeFsk || mode == txMode) {
        return;
    }
    txMode = mode;
    lTxStep = txStepFor(mode);
    beginTx();
    sendMode(mode);
    endTx();
}

void Ts790Radio::requestReadback() {
    askStatus();
}

double Ts790Radio::readbackFrequency() {
    changed = 0;
    return static_cast<double>(lRxStep) * static_cast<double>(lRxUnits);
}

void Ts790Radio::setRxFrequency(double hz) {
    if (!rxEnabled) {
        pendingRxHz = hz; // sent after the first transmit frequency
        return;
    }
    if (txShown) {
        changed = 1;
        return;
    }
    changed = 0;
    const int32_t units = nearestSteps(wholeHertz(hz), lRxStep);
    if (units != lRxUnits || rxWholeDue) {
        rxWholeDue = 0;
        lRxUnits = units;
        sendFrequency(rxFreqCommand, lRxStep, units);
    }
}

void Ts790Radio::setRxMode(uint16_t mode) {
    if (mode == modeNone || mode > modeFsk || mode == rxMode) {
        return;
    }
    rxMode = mode;
    sendMode(mode);
    lRxStep = rxStepFor(mode);
}

void Ts790Radio::sendFrequency(const char* word, int32_t step, int32_t units) {
    kenwood::buildFrequencyCommand(command, word,
                                   static_cast<uint32_t>(units) * static_cast<uint32_t>(step));
    link.sendLine(command);
}

void Ts790Radio::sendMode(uint16_t mode) {
    if (kenwood::buildModeCommand(command, mode, modeDigits)) {
        link.sendLine(command, kenwood::modeCommandLength);
    }
}
