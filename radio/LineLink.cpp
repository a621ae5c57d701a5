#include "radio/LineLink.h"

#include "pc/Cpu.h"
#include "resident/Runtime.h"

#include <cstring>

LineLink::LineLink(uint8_t* buffer, uint16_t capacity, uint8_t terminator, uint16_t timeoutSeconds)
    : timeoutSeconds(timeoutSeconds), lineStart(buffer), lineWrite(buffer), capacity_(capacity),
      terminator(terminator) {}

void LineLink::sendLine(const char* text, uint16_t length) {
    if (length == 0) {
        length = static_cast<uint16_t>(std::strlen(text));
    }
    write(text, length);
    putByte(terminator);
    deadline_ = resident::tickCount + static_cast<uint16_t>(timeoutSeconds * ticksPerSecond);
}

uint16_t LineLink::readLine() {
    for (;;) {
        const int16_t byte = getByte();
        if (byte < 0) {
            return 0; // the partial line stays for the next call
        }
        if (count < capacity_) {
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
        lineWrite = lineStart;
        count = 0;
        overlong = false;
        if (complete) {
            deadline_ = 0;
            return length;
        }
        stray_ = 1;
    }
}

uint16_t LineLink::readNewestLine() {
    const uint32_t armed = deadline_;
    for (;;) {
        const uint16_t length = readLine();
        if (length == 0) {
            deadline_ = armed; // what was dropped does not count as an answer
            return 0;
        }
        if (begunBefore) {
            begunBefore = false;
        } else if (countReceived(terminator) == 0) {
            return length;
        }
        stray_ = 1;
    }
}

void LineLink::passOverWaiting() {
    while (readLine() != 0) {
    }
    begunBefore = count != 0;
    if (begunBefore) {
        stray_ = 1;
    }
}

uint16_t LineLink::strayLinesSeen() {
    const uint16_t seen = stray_;
    stray_ = 0;
    return seen;
}

uint16_t LineLink::timedOut() const {
    return deadline_ != 0 && resident::tickCount >= deadline_ ? 1 : 0;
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

void LineLink::reset() {
    flush();
    lineWrite = lineStart;
    count = 0;
    overlong = false;
    begunBefore = false;
}
