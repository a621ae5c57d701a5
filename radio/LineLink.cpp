#include "radio/LineLink.h"

#include "pc/Cpu.h"
#include "resident/Runtime.h"

#include <cstring>

LineLink::LineLink(uint8_t* buffer, uint16_t capacity, uint8_t terminator, uint16_t timeoutSeconds)
    : timeoutSeconds(timeoutSeconds), lineStart(buffer), lineWrite(buffer), capacity(capacity),
      terminator(terminator) {}

void LineLink::sendLine(const char* text, uint16_t length) {
    sendCommand(text, length);
    armTimeout();
}

void LineLink::sendCommand(const char* text, uint16_t length) {
    if (length == 0) {
        length = static_cast<uint16_t>(std::strlen(text));
    }
    write(text, length);
    putByte(terminator);
    awaited = CountedReply{0, 0, nullptr};
}

void LineLink::armTimeout() {
    replyDeadline = resident::tickCount + static_cast<uint16_t>(timeoutSeconds * ticksPerSecond);
}

uint16_t LineLink::readLine() {
    for (;;) {
        const int16_t byte = getByte();
        if (byte < 0) {
            return 0; // the partial line stays for the next call
        }
        if (count < capacity) {
            *lineWrite++ = static_cast<uint8_t>(byte);
            ++count;
        } else {
            overlong = true;
        }
        if (byte != terminator) {
            continue;
        }
        const uint16_t length = count;
        const bool complete = !overlong;
        restartLine();
        overlong = false;
        if (complete) {
            replyDeadline = 0;
            return length;
        }
        strayLines = 1;
    }
}

uint16_t LineLink::readNewestLine() {
    const uint32_t armed = replyDeadline;
    for (;;) {
        const uint16_t length = readLine();
        if (length == 0) {
            replyDeadline = armed; // what was dropped does not count as an answer
            return 0;
        }
        if (begunBefore) {
            begunBefore = false;
        } else if (countReceived(terminator) == 0) {
            return length;
        }
        strayLines = 1;
    }
}

void LineLink::passOverWaiting() {
    while (readLine() != 0) {
    }
    begunBefore = count != 0;
    if (begunBefore) {
        strayLines = 1;
    }
}

uint16_t LineLink::strayLinesSeen() {
    const uint16_t seen = strayLines;
    strayLines = 0;
    return seen;
}

uint16_t LineLink::timedOut() const {
    return replyDeadline != 0 && resident::tickCount >= replyDeadline ? 1 : 0;
}

uint16_t LineLink::awaitLine() {
    for (;;) {
        if (timedOut()) {
            return 0;
        }
        if (readLine() != 0) {
            return 1;
        }
        pc::idle();
    }
}

// Read as lines, any byte waiting may end one, and the next poll takes it whole.
uint32_t LineLink::ticksBeforeWaitEnds(uint32_t bytesPerTick) const {
    const uint16_t toCome =
        awaited.length > count ? static_cast<uint16_t>(awaited.length - count) : 0;
    return ticksBeforeReply(toCome, bytesPerTick, replyDeadline);
}

void LineLink::reset() {
    flush();
    dropPartialLine();
}

void LineLink::dropReceived() {
    while (getByte() >= 0) {
    }
    dropPartialLine();
}

void LineLink::restartLine() {
    lineWrite = lineStart;
    count = 0;
}

void LineLink::dropPartialLine() {
    restartLine();
    overlong = false;
    begunBefore = false;
}

void LineLink::expect(const CountedReply& reply) {
    awaited = reply;
    if (awaited.length > capacity) {
        awaited.length = capacity;
    }
    armTimeout();
}

uint16_t LineLink::takeReply(uint16_t& budget) {
    if (awaited.length == 0 || budget == 0) {
        return 0;
    }
    passOverOlderReplies();
    while (budget != 0) {
        --budget;
        const int16_t byte = getByte();
        if (byte < 0) {
            return 0;
        }
        if (countIn(static_cast<uint8_t>(byte))) {
            return 1;
        }
    }
    return 0;
}

uint16_t LineLink::awaitReply(const CountedReply& reply) {
    expect(reply);
    restartLine();
    for (;;) {
        if (resident::tickCount >= replyDeadline) {
            return 0;
        }
        const int16_t byte = getByte();
        if (byte < 0) {
            pc::idle();
        } else if (countIn(static_cast<uint8_t>(byte))) {
            replyDeadline = 0;
            return 1;
        }
    }
}

// Anything before the reply's beginning (a "?;" to a command the radio refused, the rest of an
// answer given up on, another query's answer) is passed over, so that one stray byte does not
// shift every later reply.
bool LineLink::countIn(uint8_t byte) {
    if (awaited.start != nullptr) {
        if (count == 1 && byte != static_cast<uint8_t>(awaited.start[1])) {
            restartLine(); // a reply may still begin here
        }
        if (count == 0 && byte != static_cast<uint8_t>(awaited.start[0])) {
            return false;
        }
    }
    if (count < capacity) {
        *lineWrite++ = byte;
        ++count;
    }
    if (count < awaited.length) {
        return false;
    }
    restartLine();
    return true;
}

void LineLink::passOverOlderReplies() {
    const uint16_t lines = awaited.lines;
    for (;;) {
        uint16_t endsCounted = 0;
        for (uint16_t i = 0; i < count; ++i) {
            endsCounted = static_cast<uint16_t>(endsCounted + (lineStart[i] == terminator));
        }
        const uint16_t endsToCome = static_cast<uint16_t>(lines - endsCounted);
        if (countReceived(terminator) < endsToCome + lines) {
            return;
        }
        for (uint16_t passed = 0; passed < endsToCome;) {
            passed = static_cast<uint16_t>(passed + (getByte() == terminator));
        }
        restartLine();
    }
}
