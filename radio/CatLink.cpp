/*
 * Sends command frames to the radio and counts reply bytes in against a tick deadline. A query
 * goes through ask, which copies the frame and writes it at once or holds it until the line is
 * quiet; later polls through takeByte or takeWaiting release a held frame and collect the reply.
 * Bytes found out of place set resyncDue, which makes the next ask wait for silence, measured from
 * the last byte nextByte saw.
 */
#include "radio/CatLink.h"

#include "pc/Cpu.h"
#include "resident/Runtime.h"

#include <algorithm>

CatLink::CatLink(uint8_t* replyBuffer, uint16_t bufferSize)
    : replyBytes(replyBuffer), capacity(bufferSize) {}

uint16_t CatLink::openFor(const RadioConfig& config, uint32_t baud) {
    return open(config.port, baud != 0 ? baud : yaesu::defaultBaud, yaesu::dataBits,
                yaesu::noParity, yaesu::stopBits, config.irq, config.ioBase);
}

void CatLink::setFrequency(int32_t tenHz, yaesu::ByteOrder order) {
    yaesu::putFrequency(commandBytes, tenHz, order);
}

void CatLink::setWideFrequency(uint32_t tenHz) {
    yaesu::putWideFrequency(commandBytes, tenHz);
}

void CatLink::send(uint8_t opcode) {
    commandBytes[yaesu::parameterCount] = opcode;
    write(commandBytes, yaesu::frameLength);
    lDeadline = resident::tickCount + yaesu::replyTicks;
}

void CatLink::ask(uint8_t opcode, uint16_t length) {
    // Looked at before reset, which drains the very bytes that show the line is out of step.
    if (waitingToRead() != 0) {
        straySeen = 1;
        resyncDue = 1;
    }
    reset();
    commandBytes[yaesu::parameterCount] = opcode;
    // A copy, so parameters set while the frame is held do not change what goes out.
    for (uint16_t i = 0; i < yaesu::frameLength; ++i) {
        heldFrame[i] = commandBytes[i];
    }
    held = 1;
    expect(length);
    lDeadline = resident::tickCount + yaesu::replyTicks; // a line that never quiets is given up on
    sendWhenQuiet();
}

void CatLink::sendWhenQuiet() {
    if (waitingToRead() != 0) {
        straySeen = 1;
        drain();
    }
    // With quietTicks at 2, a last byte at tick 100 holds the frame at 101 and lets it go at 102.
    if (resyncDue && resident::tickCount - lLastByteAt < quietTicks) {
        return;
    }
    resyncDue = 0;
    held = 0;
    write(heldFrame, yaesu::frameLength);
    lDeadline = resident::tickCount + yaesu::replyTicks;
}

int16_t CatLink::nextByte() {
    const int16_t byte = getByte();
    if (byte >= 0) {
        lLastByteAt = resident::tickCount;
    }
    return byte;
}

void CatLink::expect(uint16_t length) {
    awaitedLength = length <= capacity ? length : capacity;
    count = 0;
}

CatLink::Take CatLink::takeByte() {
    if (held) {
        sendWhenQuiet();
        return held && timedOut() ? Take::timedOut : Take::nothing;
    }
    // A whole reply waiting behind the one being collected: the collected one is older.
    while (awaitedLength != 0 && count + waitingToRead() >= 2 * awaitedLength) {
        straySeen = 1;
        resyncDue = 1;
        // With 5 awaited, 2 collected and 8 waiting, 3 are read off to finish the older reply; the
        // 5 left are the newer one.
        for (; count < awaitedLength; ++count) {
            nextByte();
        }
        count = 0;
    }
    const int16_t byte = nextByte();
    if (byte < 0) {
        return timedOut() ? Take::timedOut : Take::nothing;
    }
    if (count < capacity) {
        replyBytes[count++] = static_cast<uint8_t>(byte);
    }
    if (count < awaitedLength) {
        return Take::partial;
    }
    count = 0;
    if (waitingToRead() != 0) {
        straySeen = 1;
        resyncDue = 1;
    }
    return Take::complete;
}

uint16_t CatLink::strayBytesSeen() {
    const uint16_t seen = straySeen;
    straySeen = 0;
    return seen;
}

CatLink::Take CatLink::takeWaiting() {
    Take taken = takeByte();
    // Goes on only after a partial take, so a poll stops at the end of a reply and leaves what
    // follows for the next.
    for (uint16_t n = 1; n < resident::bytesPerPoll && taken == Take::partial; ++n) {
        const Take next = takeByte();
        if (next == Take::nothing || next == Take::timedOut) {
            break; // a byte came in this poll: no time-out yet
        }
        taken = next;
    }
    return taken;
}

// A command held goes the tick the line has been quiet long enough, unless a byte comes first.
uint32_t CatLink::ticksBeforeWaitEnds(uint32_t bytesPerTick) const {
    if (held) {
        const uint32_t sendAt = lLastByteAt + quietTicks;
        // Bytes already waiting give 0: the next poll has to drop them and restart the quiet time.
        return waitingToRead() != 0 ? 0 : resident::ticksBefore(std::min(sendAt, lDeadline));
    }
    const uint16_t toCome = awaitedLength > count ? awaitedLength - count : 0;
    return ticksBeforeReply(toCome, bytesPerTick, lDeadline);
}

uint16_t CatLink::timedOut() const {
    // A deadline of 0 is a disarmed one; without that test it would count as long past.
    return lDeadline != 0 && resident::tickCount >= lDeadline ? 1 : 0;
}

void CatLink::reset() {
    drain();
    count = 0;
    held = 0;
}

uint16_t CatLink::awaitReply(uint16_t length) {
    expect(length);
    for (;;) {
        // Unlike in timedOut, a disarmed deadline ends the wait at once, so a send has to arm it
        // first.
        if (resident::tickCount >= lDeadline) {
            return 0;
        }
        // Bytes are counted here but not stored, so reply() does not show this answer.
        const int16_t byte = getByte();
        if (byte < 0) {
            pc::idle();
        } else if (++count >= awaitedLength) {
            count = 0;
            return 1;
        }
    }
}

void CatLink::awaitTimeout() {
    while (resident::tickCount < lDeadline) {
        pc::idle();
    }
}

void CatLink::drain() {
    // Going through nextByte stamps dropped bytes too, so the quiet time runs from the last of
    // them.
    while (nextByte() >= 0) {
    }
}
