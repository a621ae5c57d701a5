#include "radio/IcomLink.h"

#include "resident/Runtime.h"

#include <cstring>

SerialPort civPort;

namespace civ {

namespace {

struct ModeByte {
    uint16_t mode;
    uint8_t byte;
};

// Sent as: none goes as USB.
constexpr ModeByte sentModes[] = {{0, 0x01}, {1, 0x00}, {2, 0x01}, {3, 0x03},
                                  {4, 0x05}, {5, 0x02}, {6, 0x04}};
// Read back, indexed by the mode byte: 06h is wide FM.
constexpr uint16_t readModes[] = {1, 2, 5, 3, 6, 4, 4};

} // namespace

uint8_t modeByte(uint16_t mode) {
    for (const ModeByte& m : sentModes) {
        if (m.mode == mode) {
            return m.byte;
        }
    }
    return sentModes[0].byte;
}

uint16_t modeCode(uint8_t byte) {
    return byte < sizeof readModes / sizeof readModes[0] ? readModes[byte] : 0;
}

void packFrequency(uint32_t hz, uint8_t* bcd) {
    uint64_t rest = hz;
    for (uint16_t i = 0; i < frequencyBytes; ++i) {
        const auto units = static_cast<uint8_t>(rest % 10);
        rest /= 10;
        const auto tens = static_cast<uint8_t>(rest % 10);
        rest /= 10;
        bcd[i] = static_cast<uint8_t>(tens << 4 | units);
    }
}

bool unpackFrequency(const uint8_t* bcd, int32_t& hz) {
    int64_t total = 0;
    int64_t m = 1;
    for (uint16_t i = 0; i < frequencyBytes; ++i) {
        const uint8_t low = bcd[i] & 0x0F;
        const uint8_t high = bcd[i] >> 4;
        if (low > 9 || high > 9) {
            return false;
        }
        total += low * m + high * m * 10;
        m *= 100;
    }
    if (total > INT32_MAX) {
        return false;
    }
    hz = static_cast<int32_t>(total);
    return true;
}

} // namespace civ

namespace {

constexpr uint16_t addressByte = 2;
constexpr uint16_t sourceByte = 3;
constexpr uint16_t commandByte = 4;
constexpr uint16_t dataByte = 5;
constexpr uint16_t plainFrame = 6;
constexpr uint16_t oneDataFrame = 7;
constexpr uint16_t frequencyFrame = dataByte + civ::frequencyBytes + 1;

} // namespace

IcomLink::~IcomLink() {
    close();
}

uint16_t IcomLink::open(uint16_t address, uint16_t port, uint32_t baud, uint16_t irq,
                        uint16_t ioBase) {
    frame[0] = frame[1] = civ::preamble;
    frame[addressByte] = static_cast<uint8_t>(address);
    frame[sourceByte] = civ::computerAddress;
    return civPort.open(port, baud == 0 ? civ::defaultBaud : baud, civ::dataBits, civ::noParity,
                        civ::stopBits, irq, ioBase);
}

void IcomLink::close() {
    civPort.close();
}

// What waits on the bus answers earlier frames, or none: a late reply, a collision, frames the
// radios sent on their own. It is passed over before the frame goes, so that the reply taken is
// this frame's; the copies of the frame before it still owe their answers.
void IcomLink::send(uint8_t command, uint16_t length) {
    replyDeadline = 0; // a frame abandoned: its copies still owe their answers
    passOverWaiting();
    oweAnswers(copiesHeard(), lastCopyAt);
    copies = 0;
    drowned = 0;
    echoed = 0;
    answerWithoutEcho = 0;
    repeat = Repeat::always;
    gaveUp = 0;
    frame[commandByte] = command;
    frame[length - 1] = civ::endOfFrame;
    frameLength = length;
    held = 1;
    sendWhenQuiet();
}

// Answers to come for copies, the last of them sent or answered at `since`.
void IcomLink::oweAnswers(uint16_t more, uint32_t since) {
    if (more == 0) {
        return;
    }
    stale = static_cast<uint16_t>(stale + more > copiesOwed ? copiesOwed : stale + more);
    staleUntil = since + copySpacing + answerSpread;
}

// A frame held back goes once no answer is owed any more.
void IcomLink::sendWhenQuiet() {
    if (stale > 0 && resident::tickCount >= staleUntil) {
        stale = 0; // the radio never heard those copies
    }
    if (held && stale == 0) {
        held = 0;
        sendCopy();
    }
}

void IcomLink::sendCommand(uint8_t command) {
    send(command, plainFrame);
}

void IcomLink::sendCommandData(uint8_t command, uint8_t data) {
    frame[dataByte] = data;
    send(command, oneDataFrame);
}

void IcomLink::sendCommandDataOnce(uint8_t command, uint8_t data) {
    sendCommandData(command, data);
    repeat = Repeat::never;
}

void IcomLink::sendFrequency(int32_t hz) {
    civ::packFrequency(static_cast<uint32_t>(hz), &frame[dataByte]);
    send(civ::setFrequency, frequencyFrame);
}

void IcomLink::sendFrequencyUntilCarried(int32_t hz) {
    sendFrequency(hz);
    repeat = Repeat::untilCarried;
}

void IcomLink::sendMode(uint16_t mode) {
    sendCommandData(civ::setMode, civ::modeByte(mode));
}

uint32_t IcomLink::ticksBeforeWaitEnds(uint32_t bytesPerTick) const {
    if (held || gaveUp || lastCopyDrowned()) {
        return 0;
    }
    const uint16_t throughEnd = civPort.receivedThrough(civ::endOfFrame);
    return throughEnd == 0 ? resident::ticksBefore(replyDeadline)
                           : civPort.ticksBeforeReply(throughEnd, bytesPerTick, replyDeadline);
}

void IcomLink::resend() {
    sendCopy();
}

void IcomLink::sendCopy() {
    if (lastCopyLost() && drowned + 1 < copiesOwed) {
        ++drowned;
    }
    copyEchoed = 0;
    lineCarried = 0;
    bytesSinceCopy = 0;
    if (copies > 0) {
        copySpacing = resident::tickCount - lastCopyAt;
    } else {
        copySpacing = civ::replyTicks;
    }
    civPort.write(frame, frameLength);
    replyDeadline = resident::tickCount + civ::replyTicks;
    credited = 0;
    copies = copies < copiesOwed ? static_cast<uint16_t>(copies + 1) : copiesOwed;
    lastCopyAt = resident::tickCount;
}

bool IcomLink::mayRepeat() const {
    return repeat == Repeat::always || (repeat == Repeat::untilCarried && !lineCarried);
}

// A line that never showed its modem status lines has shown no drop either.
bool IcomLink::lineGone() {
    return civPort.linePresent() == 0 && civPort.lineDrops() != 0;
}

// Its answer may yet come, as a copy's would have: it is owed from now, as if a copy went.
void IcomLink::giveUp() {
    replyDeadline = 0;
    lastCopyAt = resident::tickCount;
    gaveUp = 1;
    heardGivenUp = bytesSinceCopy > frameLength || (!copyEchoed && lineCarried) ? 1 : 0;
}

bool IcomLink::passOverWaiting() {
    return takeBytes(SerialPort::ringSize) == Taken::reply;
}

IcomLink::Taken IcomLink::takeBytes(uint16_t most) {
    for (uint16_t n = 0; n < most; ++n) {
        const int16_t got = civPort.getByte();
        if (got < 0) {
            return Taken::allThereWas;
        }
        if (takeByte(static_cast<uint8_t>(got))) {
            return Taken::reply;
        }
    }
    return Taken::asManyAsAllowed;
}

// The radio the bus held may be gone, and another in its place: nothing it was sent is owed.
void IcomLink::reset() {
    replyDeadline = 0;
    passOverWaiting();
    replyCount = 0;
    echoed = 0;
    timedOut = 0;
    copies = 0;
    drowned = 0;
    stale = 0;
    held = 0;
    gaveUp = 0;
}

uint16_t IcomLink::receiveReply() {
    if (held) {
        takeBytes(resident::bytesPerPoll); // no reply while the frame waits: it has no deadline
        sendWhenQuiet();
        return 0;
    }
    if (replyDeadline != 0 && resident::tickCount >= replyDeadline) {
        if (passOverWaiting()) {
            return 1; // it came in time, held up behind other bytes
        }
        if (!echoed && answerWithoutEcho) {
            busEchoes = 0;
            copies = 0; // that copy was answered, without its echo
        }
        timedOut = 1;
        if (!mayRepeat()) {
            giveUp();
        } else if (lineGone()) {
            replyDeadline = resident::tickCount + civ::replyTicks;
        } else {
            sendCopy();
        }
        return 0;
    }
    switch (takeBytes(resident::bytesPerPoll)) {
    case Taken::reply:
        return 1;
    case Taken::allThereWas:
        resendIfDrowned();
        return 0;
    case Taken::asManyAsAllowed:
        break;
    }
    return 0;
}

// A copy sent into noise comes back mangled, and the radio heard it so: once the bus is quiet
// with no echo of it, it goes again at once rather than at its deadline, which the noise moved.
void IcomLink::resendIfDrowned() {
    if (lastCopyDrowned() && mayRepeat() && resident::tickCount - lastByteAt >= quietTicks) {
        sendCopy();
    }
}

// Frames are found by their preamble: FEh is never an address, a command or data, so one
// starts a new frame wherever it comes, and the bytes before it are dropped.
bool IcomLink::takeByte(uint8_t b) {
    lastByteAt = resident::tickCount;
    lineCarried = 1;
    if (bytesSinceCopy < SerialPort::ringSize) {
        ++bytesSinceCopy;
    }
    if (b == civ::collision) {
        discarded(static_cast<uint16_t>(replyCount + 1));
        replyCount = 0; // the frame it broke is lost; the sender repeats it
        return false;
    }
    if (b == civ::preamble) {
        const bool inPreamble = replyCount == 1 || (replyCount == 2 && reply[1] == civ::preamble);
        if (!(inPreamble && reply[0] == civ::preamble)) {
            discarded(replyCount);
            replyCount = 0;
        }
        if (replyCount < 2) {
            reply[replyCount++] = b;
        }
        return false; // a third FEh is one more preamble byte
    }
    if (replyCount == 0) {
        discarded(1);
        return false;
    }
    if (replyCount >= replyCapacity) {
        discarded(static_cast<uint16_t>(replyCount + 1));
        replyCount = 0; // an over-long frame: the rest of it is dropped up to the next frame
        return false;
    }
    reply[replyCount++] = b;
    if (b != civ::endOfFrame) {
        return false;
    }
    const uint16_t length = replyCount;
    replyCount = 0;
    return takeFrame(length);
}

bool IcomLink::takeFrame(uint16_t length) {
    if (isEcho(length)) {
        echoed = 1;
        copyEchoed = 1;
        busEchoes = 1;
        // At the computer's own address the echo is all that ever answers.
        return frame[addressByte] == civ::computerAddress && replyDeadline != 0 &&
               takeAnswer(length);
    }
    // The echo of our own frame carries the radio's address here and so is not taken.
    const bool forComputer = length >= plainFrame && reply[1] == civ::preamble &&
                             reply[addressByte] == civ::computerAddress;
    if (!forComputer) {
        discarded(length);
        return false;
    }
    if (stale > 0 && resident::tickCount < staleUntil) {
        --stale; // the answer to a copy of a frame already answered, or given up on
        heardGivenUp = 1;
        staleUntil = resident::tickCount + copySpacing + answerSpread;
        discarded(length);
        return false;
    }
    if (reply[commandByte] == civ::accepted && !answersFrame()) {
        heardGivenUp = 1; // a setting's answer, come after the read sent in its place
    }
    // The line echoes our frame before any radio can answer it: what comes before the echo
    // answers a frame sent earlier, one abandoned or given up on, however well it fits.
    if (busEchoes && !echoed) {
        if (answersFrame()) {
            answerWithoutEcho = 1; // or an interface without an echo: its time-out tells
        }
        return false;
    }
    if (replyDeadline == 0 || !answersFrame() ||
        (reply[commandByte] == civ::readFrequency && !frequencyIsSound(length))) {
        return false; // taken as not having arrived: the deadline stands
    }
    return takeAnswer(length);
}

// The radio answers every copy it heard: the answers of the copies after the first still come.
bool IcomLink::takeAnswer(uint16_t length) {
    replyLength = length;
    replyDeadline = 0;
    const uint16_t heard = copiesHeard();
    oweAnswers(heard > 1 ? static_cast<uint16_t>(heard - 1) : 0, resident::tickCount);
    copies = 0;
    drowned = 0;
    return true;
}

// Bytes of no answer to this frame held the bus before the answer could come, and at a byte a
// poll took polls from it too: the deadline moves by a tick a byte, up to one deadline more, so
// that they cost no resend.
void IcomLink::discarded(uint16_t bytes) {
    if (replyDeadline == 0 || credited >= civ::replyTicks) {
        return;
    }
    const uint32_t more = bytes < civ::replyTicks - credited ? bytes : civ::replyTicks - credited;
    replyDeadline += more;
    credited += more;
}

// On the bus's one line the echo is what the radio heard: a copy sent into noise that never
// came back was mangled for the radio too, and owes no answer.
uint16_t IcomLink::copiesHeard() const {
    return static_cast<uint16_t>(copies - drowned - (lastCopyLost() ? 1 : 0));
}

bool IcomLink::lastCopyDrowned() const {
    return busEchoes && copies > 0 && !copyEchoed && credited > 0;
}

// Nothing at all came back, not even its echo: the line carried it to no radio, as with the
// cable out or the bus jammed.
bool IcomLink::lastCopyLost() const {
    return lastCopyDrowned() || (busEchoes && copies > 0 && !copyEchoed && !lineCarried);
}

bool IcomLink::isEcho(uint16_t length) const {
    return length == frameLength && std::memcmp(reply, frame, length) == 0;
}

// A query is answered with its own command, a setting with FBh; either may be refused. Anything
// else answers an earlier frame, one given up on after its time-out.
bool IcomLink::answersFrame() const {
    const uint8_t command = reply[commandByte];
    if (command == civ::refused) {
        return true;
    }
    const uint8_t sent = frame[commandByte];
    const bool query = sent == civ::readFrequency || sent == civ::readMode;
    return query ? command == sent : command == civ::accepted;
}

// A frame too short for its data holds bytes of an earlier one there: it is corrupt too.
bool IcomLink::frequencyIsSound(uint16_t length) const {
    int32_t hz = 0;
    return length >= frequencyFrame && civ::unpackFrequency(&reply[dataByte], hz);
}

bool IcomLink::replyHoldsFrequency() const {
    return replyLength >= frequencyFrame;
}

int32_t IcomLink::replyFrequency() const {
    int32_t hz = 0;
    civ::unpackFrequency(&reply[dataByte], hz);
    return hz;
}

uint16_t IcomLink::replyMode() const {
    return replyLength >= oneDataFrame ? civ::modeCode(reply[dataByte]) : 0;
}

uint16_t IcomLink::takeTimeout() {
    const uint16_t was = timedOut;
    timedOut = 0;
    return was;
}
