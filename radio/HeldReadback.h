// What a CAT radio that reports its transmit status keeps of its receiver and transmitter: the
// values last commanded or accepted from a read-back, whether the radio transmits, and the hold
// that keeps transmit commands back while the radio transmits or the operator has just retuned
// it. The FT-817 and FT-100 drivers read a frequency between two transmit statuses and differ
// only in their bytes; this is what they share.
#pragma once

#include "radio/DialCheck.h"

#include <cstdint>

class HeldReadback {
public:
    // Each is true when the driver is to send the value; it is then remembered as sent.
    // Receive values are not sent while the radio transmits; a receive frequency takes back
    // the change a read-back reported, sent or not.
    bool wantsRxFrequency(double hz);
    bool wantsRxMode(uint16_t mode);
    // Transmit values are not sent while held; the frequency goes in 100 Hz units.
    bool wantsTxFrequency(double hz);
    bool wantsTxMode(uint16_t mode);

    // The radio transmits: the read-back ends here and transmit commands wait.
    void transmitting();
    // A read between two receiving statuses gave `tenHz` and `mode`. In `doubt` (noise, or the
    // reads after a time-out or a new set-up, which may be an old answer or another radio), it
    // counts as DialCheck says: false when the read is to be made again. A dial the radio lost
    // is sent again whatever it is. A read of 0 Hz or less is in doubt however it came.
    bool accept(int32_t tenHz, uint16_t mode, DialCheck::Doubt doubt);
    // What a reply's band byte says of it.
    enum class Band {
        same,      // the band of the first trusted reply, or none known yet: the reply is used
        other,     // another: every remembered value is forgotten
        readAgain, // another while in doubt: noise or a late answer shows one, so it counts
                   // only once the next reply agrees, and nothing is forgotten before
    };
    // A reply from another band than the first `trusted` one makes every remembered value
    // forgotten, so that the next commands send again whatever they are given; another band found
    // while not `trusted` is taken only from a second reply.
    Band judgeBand(uint8_t band, bool trusted);
    void forgetTxFrequency() { lTxFreq = 0; }
    void forgetTxMode() { txMode = 0; }

    // The receive frequency in hertz, which takes the reported change back.
    double takeFrequency();

    uint16_t changed = 0;
    uint16_t txActive = 0;
    uint16_t hold = 0;
    int32_t lRxFreq = 0;
    uint16_t rxMode = 0;
    int32_t lTxFreq = 0;
    uint16_t txMode = 0;
    uint8_t bandByte = 0xFF;
    uint16_t rxSendDue = 0;
    DialCheck check;

private:
    // True when `band` is the one held, or none is held and `trusted` is false.
    bool holdsBand(uint8_t band, bool trusted);
    void forgetSent();

    // The other band the last reply in doubt showed, until the next reply is judged.
    uint8_t otherBand = 0;
    uint16_t otherBandDue = 0;
};
