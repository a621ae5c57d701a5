#include "radio/Ic821Radio.h"

namespace {

struct Bands {
    uint8_t receive;
    uint8_t transmit;
};

// The IC-821 receives on its sub band, the IC-910 on its main band.
constexpr Bands bandsOf[] = {{civ::subBand, civ::mainBand}, {civ::mainBand, civ::subBand}};

} // namespace

Ic821Radio::Ic821Radio(const RadioConfig& config, uint16_t model)
    : IcomRadio(config, model == ic910 ? "ic910" : "ic821"), xcvr(config.xcvr) {
    if (ok) {
        const Bands& bands = bandsOf[model == ic910 ? 1 : 0];
        rxBand = bands.receive;
        txBand = bands.transmit;
    }
}

uint8_t Ic821Radio::receiveBand() const {
    return xcvr ? rxBand : civ::mainBand;
}

uint8_t Ic821Radio::transmitBand() const {
    return xcvr ? txBand : civ::mainBand;
}

// The operation's first command: the band's selection when another is selected, else the
// command itself, as after an accepted selection.
void Ic821Radio::start(uint8_t b, State selecting) {
    ready = 0;
    state = selecting;
    if (band == b) {
        onAccepted();
        return;
    }
    band = b;
    link.sendCommandData(civ::selectBand, b);
}

void Ic821Radio::startFrequency(double hz, Remembered<int32_t>& units, uint16_t mode, uint8_t b,
                                State selecting, Pending what) {
    const int32_t u = unitsOf(hz, mode);
    if (units.holds(u)) {
        return;
    }
    units.set(u);
    refusals = 0;
    pending = what;
    start(b, selecting);
}

void Ic821Radio::startMode(uint16_t mode, Remembered<uint16_t>& sent, uint8_t b, State selecting,
                           Pending what) {
    if (sent.holds(mode)) {
        return;
    }
    sent.set(mode);
    pending = what;
    start(b, selecting);
}

void Ic821Radio::sendTxFrequency() {
    link.sendFrequency(hertzOf(txUnits.value, txMode.value));
    state = txFrequencySent;
}

void Ic821Radio::sendRxFrequency() {
    link.sendFrequencyUntilCarried(hertzOf(rxUnits.value, rxMode.value));
    state = rxFrequencySent;
}

void Ic821Radio::sendRxFrequencyAgain() {
    sendRxFrequency();
    pending = Pending::rxFrequency;
}

void Ic821Radio::setTxFrequency(double hz) {
    startFrequency(hz, txUnits, txMode.value, transmitBand(), txBandSelected, Pending::txFrequency);
}

void Ic821Radio::setRxFrequency(double hz) {
    changed = 0;
    startFrequency(hz, rxUnits, rxMode.value, receiveBand(), rxBandSelected, Pending::rxFrequency);
    rxOffered = rxOffered || pending == Pending::rxFrequency;
}

void Ic821Radio::setTxMode(uint16_t mode) {
    startMode(mode, txMode, transmitBand(), txModeBandSelected, Pending::txMode);
}

void Ic821Radio::setRxMode(uint16_t mode) {
    startMode(mode, rxMode, receiveBand(), rxModeBandSelected, Pending::rxMode);
}

void Ic821Radio::requestReadback() {
    rxReadInstead = false;
    pending = Pending::readback;
    start(receiveBand(), readingBack);
}

void Ic821Radio::goIdle() {
    state = idle;
    pending = Pending::nothing;
    ready = 1;
}

// Switched off and on, the radio has its main band selected again.
void Ic821Radio::forgetSent() {
    keptTxUnits = txUnits;
    keptTxMode = txMode;
    IcomRadio::forgetSent();
    band = 0;
}

// Only what nothing was sent in place of since: a refused or newer command still goes.
void Ic821Radio::dialsKept() {
    if (!txUnits.known && keptTxUnits.known) {
        txUnits = keptTxUnits;
    }
    if (!txMode.known && keptTxMode.known) {
        txMode = keptTxMode;
    }
    keptTxUnits.forget();
    keptTxMode.forget();
}

// From the band's selection: the radio may have another band selected, or the bands exchanged.
void Ic821Radio::restart() {
    rememberPending();
    refusals = 0;
    switch (pending) {
    case Pending::txFrequency:
        start(transmitBand(), txBandSelected);
        break;
    case Pending::txMode:
        start(transmitBand(), txModeBandSelected);
        break;
    case Pending::rxFrequency:
        start(receiveBand(), rxBandSelected);
        break;
    case Pending::rxMode:
        start(receiveBand(), rxModeBandSelected);
        break;
    case Pending::readback:
        start(receiveBand(), readingBack);
        break;
    case Pending::nothing:
        goIdle();
        break;
    }
}

void Ic821Radio::poll() {
    if (!receiveReply()) {
        if (link.givenUp() && state == rxFrequencySent) {
            readDialInstead();
            state = readingBack;
        } else if (link.givenUp()) {
            onAccepted(); // as if exchanged: a refusal of the frequency again ends the attempt
        }
        return;
    }
    switch (link.replyCommand()) {
    case civ::readFrequency:
        if (link.replyHoldsFrequency() && !takeFrequencyReply()) {
            break; // read again
        }
        goIdle();
        break;
    case civ::readMode:
        takeModeReply();
        break;
    case civ::accepted:
        onAccepted();
        break;
    case civ::refused:
        onRefused();
        break;
    default:
        goIdle();
        break;
    }
}

void Ic821Radio::onAccepted() {
    switch (state) {
    case txBandSelected:
        sendTxFrequency();
        break;
    case txModeBandSelected:
        link.sendMode(txMode.value);
        state = modeSent;
        break;
    case rxBandSelected:
        sendRxFrequency();
        break;
    case rxModeBandSelected:
        link.sendMode(rxMode.value);
        state = modeSent;
        break;
    case readingBack:
        link.sendCommand(civ::readMode);
        break;
    case txBandsExchanged:
        // The mode goes again to the band that now holds the other frequency range.
        link.sendMode(txMode.value);
        state = txBandSelected;
        break;
    case rxBandsExchanged:
        link.sendMode(rxMode.value);
        state = rxBandSelected;
        break;
    default:
        goIdle();
        break;
    }
}

// What the radio refused is forgotten, the band included, so that the next call sends it again
// instead of taking a command the radio did not carry out as done.
void Ic821Radio::onRefused() {
    switch (state) {
    case txBandSelected:
    case txBandsExchanged:
        band = 0;
        txUnits.forget();
        break;
    case rxBandSelected:
    case rxBandsExchanged:
        band = 0;
        rxUnits.forget();
        rxOffered = false;
        break;
    case txModeBandSelected:
        band = 0;
        txMode.forget();
        break;
    case rxModeBandSelected:
        band = 0;
        rxMode.forget();
        break;
    case readingBack:
        band = 0;
        break;
    case txFrequencySent:
        if (exchangeForRetry(txBandsExchanged)) {
            return;
        }
        txUnits.forget();
        break;
    case rxFrequencySent:
        if (exchangeForRetry(rxBandsExchanged)) {
            return;
        }
        rxUnits.forget();
        rxOffered = false;
        break;
    default:
        break;
    }
    goIdle();
}

// A frequency refused in both arrangements of the bands is one the radio cannot take; trying
// on would hold the tuner for ever.
bool Ic821Radio::exchangeForRetry(State exchanged) {
    if (++refusals > 1) {
        return false;
    }
    // Sent again, the exchange would undo itself.
    link.sendCommandDataOnce(civ::selectBand, civ::exchangeBands);
    state = exchanged;
    return true;
}
