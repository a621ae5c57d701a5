// An IC-821 or IC-910: two bands, main and sub, each selected before a frequency or mode command
// applies to it. As the station's transceiver it receives on one band and transmits on the
// other; otherwise every command goes to the main band. A command on another band selects it
// first, so one call can take several CI-V exchanges, run as a state machine from `poll`. A
// frequency the radio refuses is tried once more with the bands exchanged.
#pragma once

#include "radio/IcomRadio.h"

#include <cstdint>

class Ic821Radio : public IcomRadio {
public:
    // The model only decides which band is which.
    static constexpr uint16_t ic821 = 0;
    static constexpr uint16_t ic910 = 1;

    enum State : uint16_t {
        txBandSelected = 0, // the transmit frequency is still to be sent
        txFrequencySent = 1,
        txModeBandSelected = 2,
        rxBandSelected = 3,
        rxFrequencySent = 4,
        rxModeBandSelected = 5,
        readingBack = 6,
        modeSent = 7,
        txBandsExchanged = 8,
        rxBandsExchanged = 9,
        idle = 10,
    };

    Ic821Radio(const RadioConfig& config, uint16_t model);

    void poll() override;
    void setTxFrequency(double hz) override;
    void setTxMode(uint16_t mode) override;
    void requestReadback() override;
    void setRxFrequency(double hz) override;
    void setRxMode(uint16_t mode) override;

    uint16_t currentState() const { return state; }
    uint8_t selectedBand() const { return band; }

protected:
    void restart() override;
    void sendRxFrequencyAgain() override;
    void forgetSent() override;
    void dialsKept() override;

private:
    uint8_t receiveBand() const;
    uint8_t transmitBand() const;
    void start(uint8_t b, State selecting);
    void startFrequency(double hz, Remembered<int32_t>& units, uint16_t mode, uint8_t b,
                        State selecting, Pending what);
    void startMode(uint16_t mode, Remembered<uint16_t>& sent, uint8_t b, State selecting,
                   Pending what);
    void sendTxFrequency();
    void sendRxFrequency();
    void onAccepted();
    void onRefused();
    // After a refused frequency: true when the bands are exchanged for one more try.
    bool exchangeForRetry(State exchanged);
    void goIdle();

    uint16_t xcvr;
    uint8_t band = 0;
    uint16_t state = idle;
    uint8_t rxBand = civ::mainBand;
    uint8_t txBand = civ::mainBand;
    // Refusals of the frequency being sent; a second one ends the attempt.
    uint16_t refusals = 0;
    // What the transmit band was sent before the radio was set up again: its own band, which no
    // read shows, holds it still once the receive band is found as it was left.
    Remembered<int32_t> keptTxUnits{0, false};
    Remembered<uint16_t> keptTxMode{0, false};
};
