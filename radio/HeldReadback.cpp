#include "radio/HeldReadback.h"

#include "radio/YaesuCat.h"

bool HeldReadback::wantsRxFrequency(double hz) {
    changed = 0;
    if (txActive) {
        return false;
    }
    const int32_t value = yaesu::round10(hz);
    if (value == lRxFreq && !rxSendDue) {
        return false;
    }
    lRxFreq = value;
    rxSendDue = 0;
    return true;
}

bool HeldReadback::wantsRxMode(uint16_t mode) {
    if (txActive || mode == rxMode || mode >= yaesu::modeCodes) {
        return false;
    }
    rxMode = mode;
    return true;
}

bool HeldReadback::wantsTxFrequency(double hz) {
    const int32_t value = yaesu::round100(hz);
    if (hold || value == lTxFreq) {
        return false;
    }
    lTxFreq = value;
    return true;
}

bool HeldReadback::wantsTxMode(uint16_t mode) {
    if (hold || mode == txMode || mode >= yaesu::modeCodes) {
        return false;
    }
    txMode = mode;
    return true;
}

void HeldReadback::transmitting() {
    txActive = 1;
    hold = 1;
}

bool HeldReadback::accept(int32_t tenHz, uint16_t mode, DialCheck::Doubt doubt) {
    txActive = 0;
    rxMode = mode;
    const uint16_t before = changed;
    changed = 0;
    // No dial reads 0 Hz or less: such a read is noise, and two of them say the radio holds no
    // dial, in any band, which is sent again; the one held is kept.
    const bool noDial = tenHz <= 0;
    const int32_t held = lRxFreq;
    if (!check.takeDial(tenHz, lRxFreq, 10, noDial ? DialCheck::Doubt::noise : doubt, changed,
                        rxSendDue)) {
        changed = before;
        return false;
    }
    if (noDial) {
        lRxFreq = held;
        changed = 0;
        rxSendDue = 1;
    }
    // A retune holds transmit commands until a read finds the dial where it was left.
    hold = changed;
    changed = changed || before;
    return true;
}

bool HeldReadback::holdsBand(uint8_t band, bool trusted) {
    if (bandByte == 0xFF) {
        if (!trusted) {
            return true; // nothing to compare with yet
        }
        bandByte = band;
    }
    return band == bandByte;
}

HeldReadback::Band HeldReadback::judgeBand(uint8_t band, bool trusted) {
    const uint16_t seenBefore = otherBandDue && band == otherBand;
    otherBandDue = 0;
    if (holdsBand(band, trusted)) {
        return Band::same;
    }
    if (!trusted && !seenBefore) {
        otherBand = band;
        otherBandDue = 1;
        return Band::readAgain;
    }
    forgetSent();
    return Band::other;
}

void HeldReadback::forgetSent() {
    lRxFreq = 0;
    lTxFreq = 0;
    rxMode = 0;
    txMode = 0;
}

double HeldReadback::takeFrequency() {
    changed = 0;
    return static_cast<double>(lRxFreq) * 10.0;
}
