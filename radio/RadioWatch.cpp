/*
 * Judges whether a radio answers from two sources: the outcomes its driver reports and the serial
 * port's drop and return counters. Both feed one silent flag, logged at each change, and a pending
 * set-up that setupDue hands over once. Separate tick stamps decide how long a later reply stays
 * doubtful.
 */
#include "radio/RadioWatch.h"

#include "pc/EventLog.h"
#include "resident/Runtime.h"

#include <cstdio>

RadioWatch::RadioWatch(const char* radioName, const SerialPort& port)
    : name(radioName), port(port), dropsSeen(port.lineDrops()), returnsSeen(port.lineReturns()) {}

void RadioWatch::timedOut() {
    lookAtLine();
    beginDoubt();
    gaveUp = 1;
    lastGiveUp = resident::tickCount;
    // The count stops at silentTimeouts, so it cannot wrap however long the silence lasts.
    if (timeoutsInRow < silentTimeouts) {
        ++timeoutsInRow;
    }
    if (timeoutsInRow == silentTimeouts && !silentNow) {
        becomeSilent("not answering since tick");
    }
}

void RadioWatch::answered() {
    // Line changes come first: a returned line clears the silence itself, so the return is not
    // logged again as an answer.
    lookAtLine();
    // A radio that was silent this long may have been switched off or swapped meanwhile.
    if (timeoutsInRow >= silentTimeouts) {
        setupPending = 1;
    }
    timeoutsInRow = 0;
    noisyTimeoutsInRow = 0;
    if (silentNow) {
        becomeAnswering("answering again at tick");
    }
}

void RadioWatch::timedOutInNoise() {
    // The first 15 in a row only raise doubt; from the 16th on each counts as a time-out, so with
    // no earlier ones the 18th makes the radio silent.
    if (noisyTimeoutsInRow < noisyTimeouts) {
        ++noisyTimeoutsInRow;
        noise();
        return;
    }
    timedOut();
}

void RadioWatch::noise() {
    beginDoubt();
}

void RadioWatch::beginDoubt() {
    doubted = 1;
    lastDoubt = resident::tickCount;
}

DialCheck::Doubt RadioWatch::doubt() const {
    // Without the flag, the zero stamp would look recent just after start. With a time-out at tick
    // 1000 and noise at 1050, the result is timedOut through 1089, noise through 1139, then none.
    if (!doubted || resident::tickCount - lastDoubt >= lateAnswerTicks) {
        return DialCheck::Doubt::none;
    }
    if (gaveUp && resident::tickCount - lastGiveUp < lateAnswerTicks) {
        return DialCheck::Doubt::timedOut;
    }
    return DialCheck::Doubt::noise;
}

uint16_t RadioWatch::inDoubt() const {
    return doubt() != DialCheck::Doubt::none ? 1 : 0;
}

uint16_t RadioWatch::newsWaiting() const {
    return setupPending || port.lineDrops() != dropsSeen || port.lineReturns() != returnsSeen;
}

uint16_t RadioWatch::setupDue() {
    lookAtLine();
    const uint16_t due = setupPending;
    setupPending = 0;
    return due;
}

// The port counts its line's drops and returns as the modem status lines show them.
void RadioWatch::lookAtLine() {
    // The drop is handled before the return, so a line that did both since the last look ends up
    // answering.
    if (port.lineDrops() != dropsSeen) {
        dropsSeen = port.lineDrops();
        if (!silentNow) {
            becomeSilent("line gone at tick");
        }
    }
    if (port.lineReturns() != returnsSeen) {
        returnsSeen = port.lineReturns();
        setupPending = 1;
        timeoutsInRow = 0;
        if (silentNow) {
            becomeAnswering("line back at tick");
        }
    }
}

void RadioWatch::becomeSilent(const char* what) {
    silentNow = 1;
    silentFrom = resident::tickCount;
    log(what);
}

void RadioWatch::becomeAnswering(const char* what) {
    silentNow = 0;
    log(what);
}

void RadioWatch::log(const char* what) const {
    char line[96];
    std::snprintf(line, sizeof line, "%s on COM%u %s %lu", name,
                  static_cast<unsigned>(port.comNumber()), what,
                  static_cast<unsigned long>(resident::tickCount));
    pc::logEvent(line);
}

void RadioWatch::dump() const {
    resident::console.writeText(name).writeText(" COM").writeLong(port.comNumber());
    if (silentNow) {
        resident::console.writeText(" silent since tick ")
            .writeLong(static_cast<int32_t>(silentFrom))
            .writeText("\n");
    } else {
        resident::console.writeText(" answering\n");
    }
}
