// A serial port for radios that talk in terminated text lines: a line buffer that collects a
// reply across calls, the line terminator, and a reply time-out counted in timer ticks.
#pragma once

#include "radio/SerialPort.h"

#include <cstdint>

class LineLink : public SerialPort {
public:
    static constexpr uint16_t ticksPerSecond = 18;

    LineLink(uint8_t* buffer, uint16_t capacity, uint8_t terminator, uint16_t timeoutSeconds);

    // Sends `text` (its whole NUL-terminated length when `length` is 0) and the terminator, and
    // arms the time-out.
    void sendLine(const char* text, uint16_t length = 0);
    // 0 while no complete line has arrived; else the line's length, terminator included, with
    // the line at the start of the buffer. A line that does not fit the buffer is dropped whole.
    uint16_t readLine();
    // The same, but when several complete lines wait, the newest: the older ones are dropped,
    // so that a backlog of answers never passes for the radio as it is now. Lines passed over
    // by `passOverWaiting` are dropped too.
    uint16_t readNewestLine();
    // Before a query: what waits, and the line already begun, answer earlier ones. Complete
    // lines are dropped now, the begun one once it is complete.
    void passOverWaiting();
    // 1 once after lines came that cannot be the awaited reply: begun before a query went out,
    // older than the newest, or too long for the buffer. Whole lines waiting when a query goes
    // out are none: a radio may report on its own.
    uint16_t strayLinesSeen();
    // 1 when the armed time-out has passed.
    uint16_t timedOut() const;
    // For constructors only, which may wait: idles until a complete line has arrived (1) or the
    // time-out has passed (0).
    uint16_t awaitLine();
    // Drops everything received and the partial line; the time-out stays as it is.
    void reset();

    uint32_t deadline() const { return deadline_; }
    // A line the caller takes as not having arrived leaves the time-out as it was before.
    void restoreDeadline(uint32_t deadline) { deadline_ = deadline; }
    const uint8_t* line() const { return lineStart; }
    uint16_t capacity() const { return capacity_; }
    uint16_t partialLength() const { return count; }

private:
    uint32_t deadline_ = 0;
    uint16_t timeoutSeconds;
    uint8_t* lineStart;
    uint8_t* lineWrite;
    uint16_t capacity_;
    uint16_t count = 0;
    uint8_t terminator;
    // The line being read has outgrown the buffer; it is dropped at its terminator.
    bool overlong = false;
    // The line being read began before the query now awaited.
    bool begunBefore = false;
    uint16_t stray_ = 0;
};
