// An Icom radio driven over CI-V as one tuning register: receive and transmit commands alike
// retune the radio's current frequency and mode, each side keeping its own record of what it
// sent. Each command is one frame and one reply, taken in `poll` on later ticks.
#pragma once

#include "config/ModeConfig.h"
#include "radio/DialCheck.h"
#include "radio/IcomLink.h"
#include "radio/Radio.h"
#include "radio/RadioWatch.h"

#include <cstdint>

class IcomRadio : public Radio {
public:
    static constexpr int32_t fmStep = 100;
    static constexpr int32_t fineStep = 10;

    explicit IcomRadio(const RadioConfig& config) : IcomRadio(config, "icom") {}
    // The link closes the bus.
    ~IcomRadio() override = default;

    uint16_t isReady() override;
    void poll() override;
    void setTxFrequency(double hz) override;
    void setTxMode(uint16_t mode) override;
    uint16_t readbackChanged() override;
    void requestReadback() override;
    double readbackFrequency() override;
    uint16_t readbackMode() override;
    void setRxFrequency(double hz) override;
    void setRxMode(uint16_t mode) override;
    void dumpDebug() override;

    const IcomLink& civ() const { return link; }
    const RadioWatch& radioWatch() const { return watch; }
    const RadioWatch* answerWatch() const override { return &watch; }
    uint32_t quietTicks(uint16_t pollsPerTick) const override;

protected:
    // `name` as the configuration names the radio.
    IcomRadio(const RadioConfig& config, const char* name);
    // What the radio was last sent, or read back as. Forgotten when the radio did not take it,
    // so that the next command sends it again.
    template <typename T> struct Remembered {
        T value{};
        bool known = true;

        bool holds(T v) const { return known && v == value; }
        void set(T v) {
            value = v;
            known = true;
        }
        void forget() { known = false; }
    };

    static int32_t stepFor(uint16_t mode);
    static int32_t unitsOf(double hz, uint16_t mode);
    static int32_t hertzOf(int32_t units, uint16_t mode);
    enum class Pending { nothing, rxFrequency, txFrequency, rxMode, txMode, readback };

    // A reply taken, or none: 0 while the reply to the last command has not come. A radio on a
    // line back after it was gone is first set up again; one that answers after silence has
    // what it was sent forgotten, and its answer is taken.
    uint16_t receiveReply();
    // As at selection: nothing remembered of what the radio was sent. A command under way goes
    // again from its start, so that the radio gets the last dials without another call.
    void setUp();
    // The command under way, sent again to a radio that may not have heard it.
    virtual void restart();
    // What the radio was sent, as the command under way sends it again.
    void rememberPending();
    // Nothing remembered of what the radio was sent.
    virtual void forgetSent();
    // The dial of a frequency reply, in the steps of the receive mode; false when it is to be
    // read again before it counts.
    bool takeFrequencyReply();
    DialCheck::Doubt rxDoubt() const;
    // The mode of a mode reply; then asks for the frequency.
    void takeModeReply();
    // The receive frequency went out on the line and its answer was lost: the radio may hold it,
    // or the operator may have turned from it since. A read finds out; a copy would undo his turn.
    void readDialInstead();
    // The receive frequency once more, to a radio that did not take it.
    virtual void sendRxFrequencyAgain();
    // A read found the receive dial where the driver had put it: the radio kept what it was sent.
    virtual void dialsKept() {}

    IcomLink link;
    uint16_t ready = 0;
    Remembered<int32_t> rxUnits;
    // A receive frequency went and the radio did not refuse it: it may hold it, or the
    // operator's turn of it, whatever answers were lost since.
    bool rxOffered = false;
    // The read under way stands in for a copy of the receive frequency given up on.
    bool rxReadInstead = false;
    Remembered<uint16_t> rxMode;
    uint16_t changed = 0;
    Remembered<int32_t> txUnits;
    Remembered<uint16_t> txMode;
    RadioWatch watch;
    DialCheck rxCheck;

    Pending pending = Pending::nothing;

private:
    void forgetRefused();
    void sendFrequency(double hz, Remembered<int32_t>& units, uint16_t mode, Pending what);
    void sendMode(uint16_t mode, Remembered<uint16_t>& sent, Pending what);
};
