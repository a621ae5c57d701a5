#include "radio/LineLink.h"

#include "pc/Cpu.h"
#include "resident/Runtime.h"

#include <algorithm>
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
    awaitedShape = nullptr;
    awaitedLength = 0;
}

void LineLink::armTimeout() {
    replyDeadline = resident::tickCount + static_cast<uint16_t>(timeoutSeconds * ticksPerSecond);
    heard = 0;
}

int16_t LineLink::takeByte() {
    const int16_t byte = getByte();
    if (byte >= 0) {
        heard = 1;
    }
    return byte;
}

uint16_t LineLink::readLine() {
    for (;;) {
        const int16_t byte = takeByte();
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

uint16_t LineLink::heardSinceArmed() const {
    return heard || waitingToRead() != 0 ? 1 : 0;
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

// Read as lines, only a terminator waiting can end one at the next poll. Counted in, bytes
// waiting that go on the reply as it stands are as good as taken; any other may be noise, which
// the next poll passes over.
uint32_t LineLink::ticksBeforeWaitEnds(uint32_t bytesPerTick) const {
    const uint32_t beforeDeadline = resident::ticksBefore(replyDeadline);
    const uint16_t waiting = waitingToRead();
    if (awaitedLength == 0) {
        return waiting != 0 && countReceived(terminator) != 0 ? 0 : beforeDeadline;
    }
    if (waiting != 0 && !waitingGoesOnReply(waiting)) {
        return 0;
    }
    if (count + waiting < awaitedLength) {
        return beforeDeadline; // only more bytes can complete it
    }
    const uint32_t toCount = static_cast<uint32_t>(awaitedLength - counted);
    const uint32_t perTick = bytesPerTick != 0 ? bytesPerTick : 1;
    return toCount == 0 ? 0 : std::min(beforeDeadline, (toCount - 1) / perTick);
}

bool LineLink::waitingGoesOnReply(uint16_t waiting) const {
    if (count + waiting > awaitedLength) {
        return false;
    }
    for (uint16_t i = 0; i < waiting; ++i) {
        const int16_t byte = peekReceived(i);
        if (byte < 0 || !fits(awaitedShape[count + i], static_cast<uint8_t>(byte))) {
            return false;
        }
    }
    return true;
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
    counted = 0;
}

void LineLink::dropPartialLine() {
    restartLine();
    overlong = false;
    begunBefore = false;
}

void LineLink::expect(const char* shape) {
    awaitedShape = shape;
    awaitedLength = static_cast<uint16_t>(std::strlen(shape));
    if (awaitedLength > capacity) {
        awaitedLength = capacity;
    }
    awaitedLines = 0;
    for (uint16_t i = 0; i < awaitedLength; ++i) {
        awaitedLines = static_cast<uint16_t>(awaitedLines + (shape[i] == terminator));
    }
    if (count > awaitedLength) {
        restartLine(); // taken toward a longer reply: no beginning of this one
    }
    passOverWhatCannotBegin();
    armTimeout();
}

uint16_t LineLink::takeReply(uint16_t& budget) {
    if (awaitedLength == 0 || budget == 0) {
        return 0;
    }
    passOverOlderReplies();
    // The reply's bytes leave the ring as they come, so that noise behind them cannot overrun it
    // and take them; they count at the poll's pace.
    while (count < awaitedLength) {
        const int16_t byte = takeByte();
        if (byte < 0) {
            break;
        }
        countIn(static_cast<uint8_t>(byte));
    }
    const uint16_t owed = static_cast<uint16_t>(count - counted);
    const uint16_t now = owed < budget ? owed : budget;
    counted = static_cast<uint16_t>(counted + now);
    budget = static_cast<uint16_t>(budget - now);
    if (counted < awaitedLength) {
        return 0;
    }
    restartLine();
    return 1;
}

uint16_t LineLink::awaitReply(const char* shape) {
    expect(shape);
    restartLine();
    while (count < awaitedLength) {
        if (resident::tickCount >= replyDeadline) {
            return 0;
        }
        const int16_t byte = getByte();
        if (byte < 0) {
            pc::idle();
        } else {
            countIn(static_cast<uint8_t>(byte));
        }
    }
    restartLine();
    replyDeadline = 0;
    return 1;
}

// Anything that does not fit the reply (a "?;" to a command the radio refused, the rest of an
// answer given up on, another query's answer, line noise) is passed over byte by byte until what
// is left fits again, so that one stray byte does not shift every later reply.
void LineLink::countIn(uint8_t byte) {
    *lineWrite++ = byte;
    ++count;
    passOverWhatCannotBegin();
}

void LineLink::passOverWhatCannotBegin() {
    while (count != 0 && !fitsShape()) {
        dropFirstCounted();
        strayLines = 1;
    }
}

bool LineLink::fitsShape() const {
    for (uint16_t i = 0; i < count; ++i) {
        if (!fits(awaitedShape[i], lineStart[i])) {
            return false;
        }
    }
    return true;
}

bool LineLink::fits(char want, uint8_t got) {
    return want == anyByte || (want == anyDigit && got >= '0' && got <= '9') ||
           got == static_cast<uint8_t>(want);
}

// What was counted of the bytes that stay still counts: noise costs no poll its byte.
void LineLink::dropFirstCounted() {
    std::memmove(lineStart, lineStart + 1, static_cast<std::size_t>(count - 1));
    --count;
    --lineWrite;
    if (counted > count) {
        counted = count;
    }
}

// Of whole replies waiting beyond the one being counted, the newest tells the radio as it is now:
// the older ones, and noise, are passed over up to it.
void LineLink::passOverOlderReplies() {
    if (countReceived(terminator) < awaitedLines) {
        return; // no whole reply waits
    }
    const int32_t rest = awaitedLength - count;
    for (int32_t at = waitingToRead() - awaitedLength; at >= rest; --at) {
        if (waitsWhole(static_cast<uint16_t>(at))) {
            restartLine();
            for (int32_t passed = 0; passed < at; ++passed) {
                takeByte();
            }
            strayLines = 1;
            return;
        }
    }
}

bool LineLink::waitsWhole(uint16_t at) const {
    for (uint16_t i = 0; i < awaitedLength; ++i) {
        const int16_t byte = peekReceived(static_cast<uint16_t>(at + i));
        if (byte < 0 || !fits(awaitedShape[i], static_cast<uint8_t>(byte))) {
            return false;
        }
    }
    return true;
}
