// What every Yaesu CAT driver keeps: the radio's port with its command frame and the reply being
// counted in, the watch on whether the radio answers, and whether the next reply may be an old
// answer. Only the constructor and the destructor wait.
#pragma once

#include "config/ModeConfig.h"
#include "radio/CatLink.h"
#include "radio/Radio.h"
#include "radio/RadioWatch.h"

#include <cstdint>

class YaesuCatRadio : public Radio {
public:
    // Whether the radio answers, or since when it is silent.
    void dumpDebug() override;

    const CatLink& port() const { return serial; }
    const RadioWatch& radioWatch() const { return watch; }
    const RadioWatch* answerWatch() const override { return &watch; }

protected:
    // `radioName` as the configuration names the radio ("ft847"). Opens the radio line's port
    // at `baud`, or the family's when that is 0; `ok` says whether it opened. Replies are
    // counted into `replyBuffer`, which a radio that is only commanded does without.
    YaesuCatRadio(const char* radioName, const RadioConfig& config, uint32_t baud,
                  uint8_t* replyBuffer = nullptr, uint16_t bufferSize = 0);

    // For the constructor: sends `opcode` and waits for its `length`-byte answer, whose content
    // tells nothing. When none comes in time the radio is not there: `ok` is cleared.
    bool probe(uint8_t opcode, uint16_t length);
    // For the destructor, after the last commands: gives them time to leave, closes the port.
    void signOff();

    // Sends a command whose `length`-byte reply is awaited. While the radio is in doubt the
    // line may still carry noise or the tail of a reply taken short: the command waits for a
    // quiet line, so that its reply starts with the radio's first byte.
    void ask(uint8_t opcode, uint16_t length);
    // The poll's look at the port. Bytes that cannot be the awaited reply put the radio in
    // doubt, so the reply just completed may be noise as well.
    CatLink::Take takeWaiting();
    // An awaited reply came.
    void answered();
    // The reply just completed cannot be the radio's: the line is noisy, and the next read
    // waits for it to be quiet, so that its reply is the radio's answer from its first byte.
    void noise();
    // An awaited reply did not come: what was collected and what waits is dropped, and the
    // answers to what was given up on may still come.
    void giveUp();
    // Another radio, or this one back from power-up: what waits answers the one before, and the
    // next read-back may take an old answer.
    void startOver();
    // Neither an old answer nor noise: a new frequency is the operator's, a band byte the radio's.
    bool trusted() const;
    // A read-back ended: what it found stands.
    void trustAgain();
    // What a reply may be besides the answer: as the watch says, and from a set-up again until a
    // read-back ends, another radio's.
    DialCheck::Doubt doubt() const;
    // The quiet ticks of a driver whose poll looks only at its watch unless it is `busy`.
    uint32_t quietTicksWhile(bool busy, uint16_t pollsPerTick) const;

    CatLink serial;
    RadioWatch watch;
    // The read-back after a time-out or a new set-up may take an old answer or another radio.
    uint16_t untrusted = 0;
    uint16_t setUpAgain = 0;
};
