// Whether a radio answers: reply time-outs in a row, and its serial line going and coming back.
// Logs one event line when the radio stops answering and one when it is back, so that the
// operator can tell later which radio dropped out of a pass and for how long.
#pragma once

#include "radio/DialCheck.h"
#include "radio/SerialPort.h"

#include <cstdint>

class RadioWatch {
public:
    // Time-outs in a row that make a radio silent: longer than a busy radio ever takes.
    static constexpr uint16_t silentTimeouts = 3;
    // Ticks after a time-out in which an answer may still be a late one to a query given up on,
    // and after noise in which more may come.
    static constexpr uint32_t lateAnswerTicks = 5 * 18;

    // `radioName` as the configuration names the radio ("ts2000"); the COM number is the port's.
    RadioWatch(const char* radioName, const SerialPort& port);

    // Time-outs in a row, each with bytes coming, that still pass for a reply lost in noise: more
    // than a burst of line noise lasts. A radio that sends only noise is not answering.
    static constexpr uint16_t noisyTimeouts = 5 * silentTimeouts;

    // A reply time-out passed without an answer.
    void timedOut();
    // A reply time-out passed while bytes came: the answer was lost in noise, or is still coming
    // through it, not late. It puts the radio in doubt as noise does; only noisyTimeouts of them
    // in a row count as time-outs.
    void timedOutInNoise();
    // An accepted reply arrived.
    void answered();
    // Bytes came that cannot be a reply: the line is noisy, so a reply of the right length may
    // be noise too. It puts the radio in doubt as a time-out does, without counting as one.
    void noise();
    // 1 once when the radio must be set up again as at selection: it answered after
    // silentTimeouts or more time-outs in a row, or its line came back after it was gone.
    // Called by the driver in its poll.
    uint16_t setupDue();
    // One debug-console line: answering, or silent since tick N.
    void dump() const;
    // What a reply may be besides the answer: the late answer to a query given up on within
    // lateAnswerTicks, else noise within lateAnswerTicks of the last bytes that were no reply.
    DialCheck::Doubt doubt() const;
    // 1 while a reply may answer a query given up on or be noise: it shows where the dial was, not
    // that the operator moved it.
    uint16_t inDoubt() const;
    // 1 when the next poll acts without any reply: a set-up is due, or the line went or came
    // back.
    uint16_t newsWaiting() const;

    uint16_t silent() const { return silentNow; }
    uint32_t silentSince() const { return silentFrom; }

private:
    void lookAtLine();
    void beginDoubt();
    void becomeSilent(const char* what);
    void becomeAnswering(const char* what);
    // "<name> on COM<n> <what> <tick>".
    void log(const char* what) const;

    const char* name;
    const SerialPort& port;
    uint16_t timeoutsInRow = 0;
    uint16_t noisyTimeoutsInRow = 0;
    uint16_t silentNow = 0;
    uint32_t silentFrom = 0;
    uint16_t setupPending = 0;
    uint16_t doubted = 0;
    uint32_t lastDoubt = 0;
    uint16_t gaveUp = 0;
    uint32_t lastGiveUp = 0;
    uint16_t dropsSeen = 0;
    uint16_t returnsSeen = 0;
};
