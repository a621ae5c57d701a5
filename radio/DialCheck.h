// Whether a receive dial read back is the operator's retune. Read fault-free, a dial that moved
// is his at once. After noise a reply may be noise that looks like one, which never shows the
// exact dial sent: a moved dial then counts once a second read finds it in the same place. After
// a time-out a reply may be the late answer to the query given up on, showing the dial as it was
// before he turned it: any reading then counts once a second read agrees. Until a reading counts
// the driver neither follows it nor tunes over it. A dial found twice where one of the last reads
// found it, or in another band than the one the driver put it in, was not moved by hand: the radio
// lost what it was sent since, its answers are late, or it is another.
#pragma once

#include <cstdint>

class DialCheck {
public:
    enum class Finding {
        unmoved,   // where the driver put it
        retuned,   // the operator's: followed
        readAgain, // in doubt: the next read decides
        lost,      // the radio does not hold what it was sent: it is sent again
    };

    // What a reply may be besides the radio's answer to the query just sent.
    enum class Doubt : uint16_t {
        none,     // fault-free: only that answer
        noise,    // noise came: bytes that look like one
        timedOut, // a query was given up on, or the radio is new: its late answer too
    };

    // Bands a dial is turned within: below 100 MHz, below 300 MHz, below 1 GHz, above.
    static uint16_t bandOf(double hz);

    // `readHz` as read back, `knownHz` as last commanded or followed (0: nothing known yet).
    Finding judge(int32_t readHz, int32_t knownHz, Doubt doubt);
    // The receive dial read as `readUnits`, against `knownUnits` (of `hzPerUnit` each), which it
    // replaces: the operator's retune sets `changed`, a dial the radio lost `sendDue`. False
    // when the dial must be read again before it counts; `knownUnits` is then left alone.
    bool takeDial(int32_t readUnits, int32_t& knownUnits, int32_t hzPerUnit, Doubt doubt,
                  uint16_t& changed, uint16_t& sendDue);
    // Whether a read has counted yet: before one, the driver never saw the radio hold a dial.
    bool found() const { return lFoundHz[0] != 0; }
    // The transmit dial read as `readUnits`, against `sentUnits`: what the operator added goes
    // into `correction`, and the dial stands where he put it; that and a dial the radio lost make
    // the next transmit frequency go out whatever it is (`sendDue`). False as for takeDial.
    bool takeOffset(int32_t readUnits, int32_t& sentUnits, int32_t& correction, int32_t hzPerUnit,
                    Doubt doubt, uint16_t& sendDue);

private:
    Finding findingFor(int32_t readHz, int32_t knownHz, Doubt doubt);

    bool foundBefore(int32_t hz) const;

    // Where the last reads that counted found the dial, the latest first: an answer late by a
    // few reads shows one of them.
    int32_t lFoundHz[4] = {};
    int32_t lCandidateHz = 0;
    uint16_t candidateDue = 0;
    // A read since the last that counted found the dial away from where it was known.
    uint16_t movedSeen = 0;
};
