// A serial port for a Yaesu CAT radio: the command frame shared by all commands (a byte the
// driver does not write keeps what the previous command left in it), the reply being counted
// in, byte by byte, up to the length the driver awaits, and the reply time-out in ticks.
#pragma once

#include "config/ModeConfig.h"
#include "radio/SerialPort.h"
#include "radio/YaesuCat.h"

#include <cstdint>

class CatLink : public SerialPort {
public:
    // What one look at the port found: nothing (and the time-out has not passed), a byte of the
    // awaited reply, its last byte, or nothing after the time-out.
    enum class Take { nothing, partial, complete, timedOut };

    // A radio that is only commanded has no reply to collect.
    explicit CatLink(uint8_t* replyBuffer = nullptr, uint16_t bufferSize = 0);

    // The radio line's port at `baud`, or the family's when that is 0, with the family's framing.
    uint16_t openFor(const RadioConfig& config, uint32_t baud);

    // P1 to P4 are bytes 0 to 3.
    void setParameter(uint16_t index, uint8_t value) { commandBytes[index] = value; }
    void setFrequency(int32_t tenHz, yaesu::ByteOrder order);
    void setWideFrequency(uint32_t tenHz);
    // The frame with `opcode` in one write; arms the time-out.
    void send(uint8_t opcode);
    // Sends a command whose `length`-byte reply is awaited. What waits unread answers earlier
    // commands, given up on or answered twice, or is noise, and is dropped: the reply counted in
    // is this one's. After such bytes, or once resynchronise was called, the command waits until
    // the line has been quiet for quietTicks, everything that comes meanwhile dropped at once, so
    // that its reply starts where the radio's answer starts; its time-out runs from the send, or
    // from now while it is held.
    void ask(uint8_t opcode, uint16_t length);
    // The next reply may not start where its command's answer starts (a time-out, noise, a reply
    // the radio cannot have sent): the next ask waits for a quiet line.
    void resynchronise() { resyncDue = 1; }
    // 1 while an asked command waits for the line to be quiet.
    uint16_t holding() const { return held; }
    // 1 once after bytes came that cannot be the awaited reply: waiting when a query went out, a
    // whole reply behind the one being collected, or more behind a reply just completed.
    uint16_t strayBytesSeen();

    // The next `length` bytes make the awaited reply; nothing collected so far counts.
    void expect(uint16_t length);
    // Takes at most one byte toward the awaited reply; the time-out counts only when no byte
    // came. When the reply is complete it stands at the start of `reply()` and counting starts
    // over. While another whole reply waits behind the one being collected, the older one is
    // dropped: the newest tells the radio as it is now.
    Take takeByte();
    // As takeByte, for as many bytes as a poll may take, up to the end of the awaited reply.
    Take takeWaiting();
    // 1 when the armed time-out has passed.
    uint16_t timedOut() const;
    void disarm() { lDeadline = 0; }
    // Ticks from now in which, with nothing more received, no poll can end the wait: the
    // time-out does not pass, and the awaited reply (counted in at most `bytesPerTick`) is not
    // complete.
    uint32_t ticksBeforeWaitEnds(uint32_t bytesPerTick) const;
    // Drops the collected bytes and everything received. What waits to be sent stays: a frame
    // cut short would shift every later frame the radio reads.
    void reset();

    // For constructors and destructors only, which may wait: idles until `length` bytes have
    // come (1) or the time-out has passed (0); then until the time-out has passed; then takes
    // and drops whatever has come.
    uint16_t awaitReply(uint16_t length);
    void awaitTimeout();
    void drain();

    uint32_t deadline() const { return lDeadline; }
    const uint8_t* reply() const { return replyBytes; }
    const uint8_t* command() const { return commandBytes; }
    uint16_t collected() const { return count; }
    uint16_t awaited() const { return awaitedLength; }

    // Ticks without a byte after which the line is quiet: at the family's rates a reply's bytes,
    // and a radio's answer to its command, follow closer than that.
    static constexpr uint32_t quietTicks = 2;

private:
    // The oldest byte received, noting when the line last carried one.
    int16_t nextByte();
    // Sends the held command once the line is quiet; what came meanwhile is dropped.
    void sendWhenQuiet();
    uint8_t commandBytes[yaesu::frameLength] = {};
    uint8_t* replyBytes;
    uint16_t capacity;
    uint16_t awaitedLength = 0;
    uint16_t count = 0;
    uint32_t lDeadline = 0;
    uint16_t straySeen = 0;
    uint16_t resyncDue = 0;
    uint16_t held = 0;
    uint8_t heldFrame[yaesu::frameLength] = {};
    uint32_t lLastByteAt = 0;
};
