// A serial port for radios that talk in terminated text lines: a line buffer that collects a
// reply across calls, the line terminator, and a reply time-out counted in timer ticks. A reply
// of known length may instead be counted in byte by byte, as many bytes a poll as the poll may
// take.
#pragma once

#include "radio/SerialPort.h"

#include <cstdint>

class LineLink : public SerialPort {
public:
    static constexpr uint16_t ticksPerSecond = 18;

    // A reply counted in: `lines` terminated lines, `length` bytes in all, that begins with the
    // two bytes of `start` (bytes before such a beginning are passed over), or with any bytes
    // when `start` is null.
    struct CountedReply {
        uint16_t length;
        uint16_t lines;
        const char* start;
    };

    LineLink(uint8_t* buffer, uint16_t capacity, uint8_t terminator, uint16_t timeoutSeconds);

    // Sends `text` (its whole NUL-terminated length when `length` is 0) and the terminator, and
    // arms the time-out. A reply counted in so far is no longer awaited: this command's answers
    // come first now.
    void sendLine(const char* text, uint16_t length = 0);
    // The same, leaving the time-out as it is: for a command that awaits no answer.
    void sendCommand(const char* text, uint16_t length = 0);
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
    // Drops every byte received and the partial line; what waits to be sent still goes out, and
    // the time-out stays as it is.
    void dropReceived();

    // From now on `reply` is awaited, and the time-out is armed. Bytes already counted stay: an
    // answer to a query asked again may complete them.
    void expect(const CountedReply& reply);
    // Takes bytes toward the awaited reply, at most `budget` of them (lowered by each one
    // taken): 1 when the reply is complete, at the start of the buffer; counting then starts
    // over. First, while the rest of the reply and a whole newer one wait, the older is
    // dropped: the newest tells the radio as it is now.
    uint16_t takeReply(uint16_t& budget);
    // For constructors only: awaits `reply` afresh, idling until it is complete (1) or the
    // time-out has passed (0). Older replies are not passed over.
    uint16_t awaitReply(const CountedReply& reply);
    void disarm() { replyDeadline = 0; }
    // Ticks from now in which, with nothing more received, no poll can end the wait: the
    // time-out does not pass, and no reply (counted in at most `bytesPerTick`) or line is
    // complete.
    uint32_t ticksBeforeWaitEnds(uint32_t bytesPerTick) const;

    uint32_t deadline() const { return replyDeadline; }
    // A line the caller takes as not having arrived leaves the time-out as it was before.
    void restoreDeadline(uint32_t deadline) { replyDeadline = deadline; }
    const uint8_t* line() const { return lineStart; }
    uint16_t partialLength() const { return count; }

private:
    void armTimeout();
    void restartLine();
    void dropPartialLine();
    // Takes one byte into the line; false while the awaited reply is not complete.
    bool countIn(uint8_t byte);
    void passOverOlderReplies();

    uint32_t replyDeadline = 0;
    uint16_t timeoutSeconds;
    uint8_t* lineStart;
    uint8_t* lineWrite;
    uint16_t capacity;
    uint16_t count = 0;
    uint8_t terminator;
    // The line being read has outgrown the buffer; it is dropped at its terminator.
    bool overlong = false;
    // The line being read began before the query now awaited.
    bool begunBefore = false;
    uint16_t strayLines = 0;
    // Its length is 0 while none is awaited.
    CountedReply awaited{0, 0, nullptr};
};
