// A serial port for radios that talk in terminated text lines: a line buffer that collects a
// reply across calls, the line terminator, and a reply time-out counted in timer ticks. A reply
// of known shape may instead be counted in byte by byte, as many bytes a poll as the poll may
// take; bytes that cannot belong to it are passed over at once, so that noise never holds it up.
#pragma once

#include "radio/SerialPort.h"

#include <cstdint>

class LineLink : public SerialPort {
public:
    static constexpr uint16_t ticksPerSecond = 18;

    // In the shape of a reply counted in, a byte that stands for any decimal digit and one that
    // stands for any byte at all; every other byte of the shape stands for itself.
    static constexpr char anyDigit = '#';
    static constexpr char anyByte = '*';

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
    // older than the newest, or too long for the buffer; or bytes that do not fit the shape of
    // the reply counted in. Whole lines waiting when a query goes out are none: a radio may
    // report on its own.
    uint16_t strayLinesSeen();
    // 1 when the armed time-out has passed.
    uint16_t timedOut() const;
    // 1 when bytes came since the time-out was armed: a time-out then fell in noise on the line,
    // not in the radio's silence.
    uint16_t heardSinceArmed() const;
    // For constructors only, which may wait: idles until a complete line has arrived (1) or the
    // time-out has passed (0).
    uint16_t awaitLine();
    // Drops everything received and the partial line; the time-out stays as it is.
    void reset();
    // Drops every byte received and the partial line; what waits to be sent still goes out, and
    // the time-out stays as it is.
    void dropReceived();

    // From now on a reply of `shape` (NUL-terminated, its terminated lines one after the other)
    // is awaited, and the time-out is armed. Bytes already counted stay: an answer to a query
    // asked again may complete them.
    void expect(const char* shape);
    // Takes bytes toward the awaited reply, counting at most `budget` of them (lowered by as
    // many): 1 when the reply is complete, at the start of the buffer; counting then starts over.
    // A byte that does not fit the shape where it falls ends what was taken as noise, and the
    // reply is looked for again from the byte after its first; noise costs no budget. First,
    // while a whole reply newer than the one begun waits, the older is dropped: the newest tells
    // the radio as it is now.
    uint16_t takeReply(uint16_t& budget);
    // For constructors only: awaits a reply of `shape` afresh, idling until it is complete (1) or
    // the time-out has passed (0). Older replies are not passed over.
    uint16_t awaitReply(const char* shape);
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
    // Takes one byte into the reply being counted, and passes over what then cannot begin it.
    void countIn(uint8_t byte);
    void passOverWhatCannotBegin();
    bool fitsShape() const;
    static bool fits(char want, uint8_t got);
    void dropFirstCounted();
    void passOverOlderReplies();
    // A whole reply waits `at` bytes into the receive ring.
    bool waitsWhole(uint16_t at) const;
    // The `waiting` bytes in the receive ring fit the reply where they fall, none beyond it.
    bool waitingGoesOnReply(uint16_t waiting) const;
    int16_t takeByte();

    uint32_t replyDeadline = 0;
    uint16_t timeoutSeconds;
    uint8_t* lineStart;
    uint8_t* lineWrite;
    uint16_t capacity;
    uint16_t count = 0;
    // Of a reply counted in: its bytes taken so far that the polls' budgets have counted.
    uint16_t counted = 0;
    uint8_t terminator;
    // The line being read has outgrown the buffer; it is dropped at its terminator.
    bool overlong = false;
    // The line being read began before the query now awaited.
    bool begunBefore = false;
    uint16_t strayLines = 0;
    uint16_t heard = 0;
    // The shape of the reply counted in; its length as far as the buffer holds it, 0 while none
    // is awaited, and its lines.
    const char* awaitedShape = nullptr;
    uint16_t awaitedLength = 0;
    uint16_t awaitedLines = 0;
};
