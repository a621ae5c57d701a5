// What the radios that speak the Kenwood text have in common: the port, opened on the family's
// line and probed with a blank command that any radio answers; busy from a read-back's query
// until its answer has been taken; the receiver's mode and whether the operator retuned it as
// the read-back found them; and the watch over whether the radio answers, which sets it up again
// as at selection when it is back. Each model says how it sets the radio up and reads its
// answers.
#pragma once

#include "config/ModeConfig.h"
#include "radio/DialCheck.h"
#include "radio/KenwoodText.h"
#include "radio/LineLink.h"
#include "radio/Radio.h"
#include "radio/RadioWatch.h"

#include <cstdint>

class KenwoodFamilyRadio : public Radio {
public:
    ~KenwoodFamilyRadio() override;

    uint16_t isReady() override;
    void poll() override;
    void dumpDebug() override;
    uint16_t readbackChanged() override;
    uint16_t readbackMode() override;

    const LineLink& port() const { return link; }
    const RadioWatch& radioWatch() const { return watch; }
    const RadioWatch* answerWatch() const override { return &watch; }
    uint32_t quietTicks(uint16_t pollsPerTick) const override;

protected:
    // How the radio's port runs and how its answers are read.
    struct Line {
        // The line's speed; with `configurable`, only when the radio line gives none.
        uint32_t baud;
        bool configurable;
        uint16_t timeoutSeconds;
        // Answers are counted in by their known length instead of read to their terminator.
        bool countsReplies;
        // Sent as the driver goes, with a reply's time for it to leave; null for nothing.
        const char* lastCommand;
    };
    // The line of the radios that run at the family's fixed speed and reply in lines.
    static constexpr Line fixedSpeedLine{kenwood::lineBaud, false, kenwood::replyTimeoutSeconds,
                                         false, nullptr};

    // `name` as the configuration names the radio. Leaves `ok` at 0 when the port does not open
    // or the radio does not answer the probe; a model's constructor then does nothing more.
    KenwoodFamilyRadio(const RadioConfig& config, const Line& line, const char* name);

    // As at selection: the set-up commands sent, nothing remembered of what was sent.
    virtual void setUp() = 0;
    // The radio is back, or another is in its place: what waits answers the radio that was there
    // before; it is set up, and a read-back that was running starts over.
    virtual void setUpAgain();
    // While a read-back runs: its answers, and its time-out.
    virtual void takeReplies() = 0;
    // For replies read as lines: a read-back starts with the status query, and one whose answer
    // did not come in time starts over, nothing of what came kept; there is no retry limit.
    void askStatus();
    void startOverAfterTimeout();
    // A reply time-out: the radio's silence, unless bytes came meanwhile; then the line is noisy
    // and the radio talks, which puts it in doubt without bringing it nearer to silent.
    void noteMissedReply();
    // A receive dial of `units` steps read back, against the `known` one, which it replaces;
    // false when it must be read again before it counts.
    bool takeDial(int32_t units, int32_t& known, int32_t step);
    // What a reply may be besides the answer: a new radio's is as doubtful as a late answer.
    DialCheck::Doubt doubt() const;

    // 0 from a read-back's query until its answer has been taken.
    uint16_t ready = 1;
    // The receive mode last commanded or read back, whether the read-back found the operator's
    // retune, and the transmit mode last sent.
    uint16_t rxMode = 0;
    uint16_t changed = 0;
    uint16_t txMode = 0;
    // A read-back after a set-up, or while the watch is in doubt after a time-out, may be an old
    // answer or another radio: a moved dial counts once a second read finds it. A dial the radio
    // lost makes the next receive frequency go out whole.
    uint16_t untrusted = 0;
    uint16_t rxWholeDue = 0;
    DialCheck rxCheck;
    DialCheck txCheck;
    // The link's buffer, and the one commands are built in.
    uint8_t reply[kenwood::lineCapacity];
    char command[kenwood::lineCapacity];
    LineLink link;
    RadioWatch watch;

private:
    uint16_t probe();

    Line line;
};
