#include "radio/DialCheck.h"

#include "radio/Hertz.h"

#include <cstddef>
#include <iterator>

namespace {
constexpr double band1Start = 100000000.0;
constexpr double band2Start = 300000000.0;
constexpr double band3Start = 1000000000.0;
} // namespace

uint16_t DialCheck::bandOf(double hz) {
    if (hz < band1Start) {
        return 0;
    }
    if (hz < band2Start) {
        return 1;
    }
    return hz < band3Start ? 2 : 3;
}

DialCheck::Finding DialCheck::judge(int32_t readHz, int32_t knownHz, Doubt doubt) {
    const Finding finding = findingFor(readHz, knownHz, doubt);
    if ((finding == Finding::unmoved || finding == Finding::retuned) && readHz != lFoundHz[0]) {
        for (std::size_t i = std::size(lFoundHz) - 1; i > 0; --i) {
            lFoundHz[i] = lFoundHz[i - 1];
        }
        lFoundHz[0] = readHz;
    }
    return finding;
}

bool DialCheck::foundBefore(int32_t hz) const {
    for (const int32_t found : lFoundHz) {
        if (found != 0 && found == hz) {
            return true;
        }
    }
    return false;
}

bool DialCheck::takeDial(int32_t readUnits, int32_t& knownUnits, int32_t hzPerUnit, Doubt doubt,
                         uint16_t& changed, uint16_t& sendDue) {
    switch (judge(stepsToHertz(readUnits, hzPerUnit), stepsToHertz(knownUnits, hzPerUnit), doubt)) {
    case Finding::readAgain:
        return false;
    case Finding::retuned:
        changed = 1;
        break;
    case Finding::lost:
        sendDue = 1;
        break;
    case Finding::unmoved:
        break;
    }
    knownUnits = readUnits;
    return true;
}

bool DialCheck::takeOffset(int32_t readUnits, int32_t& sentUnits, int32_t& correction,
                           int32_t hzPerUnit, Doubt doubt, uint16_t& sendDue) {
    const int32_t sent = sentUnits;
    uint16_t moved = 0;
    if (!takeDial(readUnits, sentUnits, hzPerUnit, doubt, moved, sendDue)) {
        return false;
    }
    if (moved) {
        correction += readUnits - sent;
        sendDue = 1; // a correction alone sends the uplink again
    }
    return true;
}

DialCheck::Finding DialCheck::findingFor(int32_t readHz, int32_t knownHz, Doubt doubt) {
    const uint16_t confirmed = candidateDue && readHz == lCandidateHz;
    candidateDue = 0;
    if (doubt == Doubt::none) {
        movedSeen = 0;
        return readHz == knownHz ? Finding::unmoved : Finding::retuned;
    }
    // Noise never fakes the exact dial sent; a late answer shows the dial as it was, even the one
    // last sent: then no single read counts.
    if (doubt == Doubt::noise && readHz == knownHz) {
        movedSeen = 0;
        return Finding::unmoved;
    }
    if (!confirmed) {
        movedSeen = movedSeen || readHz != knownHz;
        lCandidateHz = readHz;
        candidateDue = 1;
        return Finding::readAgain;
    }
    const uint16_t movedBefore = movedSeen;
    movedSeen = 0;
    if (readHz == knownHz) {
        // Answers late by more than one read show the dial as it was after one that found it
        // moved: two of them agreeing do not undo the turn; the next reads decide.
        return movedBefore && doubt == Doubt::timedOut ? Finding::readAgain : Finding::unmoved;
    }
    // Where a read found it before: what was sent since never reached the radio, or the answers
    // are the radio's from before it.
    if (foundBefore(readHz)) {
        return Finding::lost;
    }
    if (knownHz != 0 && bandOf(readHz) != bandOf(knownHz)) {
        return Finding::lost;
    }
    return Finding::retuned;
}
