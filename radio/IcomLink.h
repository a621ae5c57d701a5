// The CI-V bus: one serial line that every Icom radio of the station hangs on. Frames carry a
// destination and a source address, and every frame the computer sends comes back to it as an
// echo. A link belongs to one radio object; all links send and receive through `civPort`.
#pragma once

#include "radio/SerialPort.h"

#include <cstdint>

// The bus's port, shared by every Icom radio; its first open sets the line for all of them.
extern SerialPort civPort;

namespace civ {

inline constexpr uint8_t preamble = 0xFE;
inline constexpr uint8_t endOfFrame = 0xFD;
inline constexpr uint8_t collision = 0xFC;
inline constexpr uint8_t accepted = 0xFB;
inline constexpr uint8_t refused = 0xFA;
inline constexpr uint8_t computerAddress = 0xE0;

inline constexpr uint8_t readFrequency = 0x03;
inline constexpr uint8_t readMode = 0x04;
inline constexpr uint8_t setFrequency = 0x05;
inline constexpr uint8_t setMode = 0x06;
inline constexpr uint8_t selectBand = 0x07;

inline constexpr uint8_t mainBand = 0xD0;
inline constexpr uint8_t subBand = 0xD1;
inline constexpr uint8_t exchangeBands = 0xB0;

// 8 data bits, no parity, 2 stop bits; 1200 bit/s unless the station says otherwise.
inline constexpr uint32_t defaultBaud = 1200;
inline constexpr uint16_t dataBits = 8;
inline constexpr uint16_t noParity = 0;
inline constexpr uint16_t stopBits = 2;

inline constexpr uint32_t replyTicks = 18;
inline constexpr uint16_t frequencyBytes = 5;

// The mode byte a mode code is sent as; none goes as USB.
uint8_t modeByte(uint16_t mode);
// The mode code of a mode byte read back; 0 for a byte that names no mode the station knows.
uint16_t modeCode(uint8_t byte);
// Packs hz (0 to 9 999 999 999 fits; the driver sends below 2^31) into five BCD bytes, the tens
// and units of hertz first.
void packFrequency(uint32_t hz, uint8_t* bcd);
// The hertz of five BCD bytes; false when a half-byte is not a decimal digit or the value does
// not fit a 32-bit long: such a frequency is corrupt.
bool unpackFrequency(const uint8_t* bcd, int32_t& hz);

} // namespace civ

class IcomLink {
public:
    static constexpr uint16_t replyCapacity = 13;
    static constexpr uint16_t frameCapacity = 12;
    // Copies of one frame whose answers may still come after the first one's.
    static constexpr uint16_t copiesOwed = 3;
    // The copies of a frame go out a deadline or more apart, so their answers come as far
    // apart: one that has not come this much later than the copies' spacing never will.
    static constexpr uint32_t answerSpread = 4;
    // Ticks without a byte after which the bus is quiet: a frame's echo takes less.
    static constexpr uint32_t quietTicks = 2;

    IcomLink() = default;
    // Closes the bus, for every Icom radio on it.
    ~IcomLink();
    IcomLink(const IcomLink&) = delete;
    IcomLink& operator=(const IcomLink&) = delete;

    // The radio's address (its low byte) and the bus's port; baud 0 gives the bus's usual speed.
    uint16_t open(uint16_t address, uint16_t port, uint32_t baud, uint16_t irq, uint16_t ioBase);
    void close();

    void sendCommand(uint8_t command);
    void sendCommandData(uint8_t command, uint8_t data);
    // A frame the radio must not carry out twice (exchanging its bands): it is not sent again
    // after its time-out, which ends the wait instead (`givenUp`); an answer still to come for it
    // is owed.
    void sendCommandDataOnce(uint8_t command, uint8_t data);
    void sendFrequency(int32_t hz);
    // A frequency the operator may turn away from once the radio holds it: after its time-out it
    // goes again only into a line that carried nothing back, neither its echo nor noise. Once the
    // line carried it, the time-out ends the wait instead (`givenUp`), its answer owed, and the
    // driver reads the dial rather than undo a turn made since.
    void sendFrequencyUntilCarried(int32_t hz);
    void sendMode(uint16_t mode);
    // Takes as many bytes from the bus as a poll may (`resident::bytesPerPoll`): 1 when they
    // completed a reply to the last frame, from any radio, after its echo. A reply overdue sends
    // the frame again.
    uint16_t receiveReply();
    // The frame again, as after a time-out.
    void resend();
    // Awaits nothing any more; what waits on the bus is passed over.
    void reset();

    uint8_t replyCommand() const { return reply[4]; }
    // Whether a 03h reply holds a frequency: its own echo, taken at address E0h, holds none.
    bool replyHoldsFrequency() const;
    // The frequency of a 03h reply. One whose digits are not digits is never taken as a reply.
    int32_t replyFrequency() const;
    // The mode code of a 04h reply; 0 when it names none the station knows.
    uint16_t replyMode() const;

    // 1 once after a reply time-out sent the frame again.
    uint16_t takeTimeout();
    // Ticks from now in which, with nothing more on the bus, no poll can end the wait: the
    // time-out does not pass, and no frame ends (the bus read at most `bytesPerTick`). A frame
    // held back, a copy gone into noise or one given up on may act on any tick.
    uint32_t ticksBeforeWaitEnds(uint32_t bytesPerTick) const;

    uint32_t deadline() const { return replyDeadline; }
    const uint8_t* lastFrame() const { return frame; }
    uint16_t lastFrameLength() const { return frameLength; }
    // Answers still to come for copies of frames already answered; until they have come, or
    // cannot come any more, the next frame is held back, so that none of them is taken for its.
    uint16_t answersOwed() const { return stale; }
    // 1 once a frame not to be sent again went unanswered by its deadline: the radio may have
    // carried it out.
    uint16_t givenUp() const { return gaveUp; }
    uint16_t holdsFrame() const { return held; }
    // Since the last frame given up on: the radio answered it somehow, in time but cut or in noise,
    // or late. A radio that said nothing at all may not have heard it.
    uint16_t givenUpHeard() const { return heardGivenUp; }

private:
    void send(uint8_t command, uint16_t length);
    void sendCopy();
    bool mayRepeat() const;
    // The line's modem status shows it gone: a copy would reach no radio, and its return sets the
    // radio up again, which sends the frame anyway.
    static bool lineGone();
    void giveUp();
    void resendIfDrowned();
    // Runs what waits on the bus through the frames: answers owed are used up, and a reply to
    // the last frame that came in time is taken. True when one was.
    bool passOverWaiting();
    enum class Taken { reply, allThereWas, asManyAsAllowed };
    // Bytes from the bus, `most` at most, up to one that completes a reply to the last frame.
    Taken takeBytes(uint16_t most);
    // One byte from the bus: true when it completed a reply to the last frame.
    bool takeByte(uint8_t b);
    bool takeFrame(uint16_t length);
    bool takeAnswer(uint16_t length);
    void discarded(uint16_t bytes);
    void oweAnswers(uint16_t more, uint32_t since);
    void sendWhenQuiet();
    uint16_t copiesHeard() const;
    bool lastCopyDrowned() const;
    bool lastCopyLost() const;
    bool isEcho(uint16_t length) const;
    bool answersFrame() const;
    bool frequencyIsSound(uint16_t length) const;

    uint8_t reply[replyCapacity] = {};
    uint16_t replyCount = 0;
    uint16_t replyLength = 0; // of the last reply taken
    uint8_t frame[frameCapacity] = {};
    uint16_t frameLength = 0;
    uint32_t replyDeadline = 0;
    uint16_t echoed = 0; // of the last frame, any of its copies
    // 0 once a frame went unanswered while an answer to it came without its echo: an interface
    // with its echo turned off sends none, and there a reply is taken without one.
    uint16_t busEchoes = 1;
    uint16_t answerWithoutEcho = 0; // to the last frame sent
    uint16_t timedOut = 0;
    uint16_t copies = 0;      // of the last frame, sent and not yet answered
    uint16_t drowned = 0;     // of those copies, lost on the line: heard by no radio
    uint16_t copyEchoed = 0;  // the last copy came back
    uint16_t lineCarried = 0; // a byte came since the last copy went
    uint32_t lastCopyAt = 0;
    uint32_t copySpacing = civ::replyTicks;
    uint16_t held = 0; // the last frame waits for the answers owed
    enum class Repeat : uint16_t { always, untilCarried, never };
    Repeat repeat = Repeat::always; // of the last frame, after its time-out
    uint16_t gaveUp = 0;
    uint16_t heardGivenUp = 0;
    uint16_t bytesSinceCopy = 0;
    // Answers owed to copies of frames already answered: the radio answers every copy it heard,
    // in order, so these come before the last frame's own.
    uint16_t stale = 0;
    uint32_t staleUntil = 0;
    // Ticks the deadline has been moved for bytes of other frames that held the answer up.
    uint32_t credited = 0;
    uint32_t lastByteAt = 0; // the tick the bus last brought a byte
};
