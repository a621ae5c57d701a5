/*
 * Runs the query and reply cycle over one serial line and keeps the record of how far the radio
 * can be believed. A query goes out through ask, takeWaiting collects bytes, and the outcome is
 * reported as answered, noise or giveUp. Doubt raised by giveUp or startOver lasts until
 * trustAgain.
 */
#include "radio/YaesuCatRadio.h"

#include "resident/Runtime.h"

YaesuCatRadio::YaesuCatRadio(const char* radioName, const RadioConfig& config, uint32_t baud,
                             uint8_t* replyBuffer, uint16_t bufferSize)
    : serial(replyBuffer, bufferSize), watch(radioName, serial) {
    ok = serial.openFor(config, baud);
}

void YaesuCatRadio::dumpDebug() {
    watch.dump();
}

bool YaesuCatRadio::probe(uint8_t opcode, uint16_t length) {
    serial.send(opcode);
    if (!serial.awaitReply(length)) {
        // Only ever cleared here: after a failed open, a good reply still leaves probe false.
        ok = 0;
    }
    return ok != 0;
}

void YaesuCatRadio::signOff() {
    if (serial.isOpen()) {
        serial.awaitTimeout();
    }
    serial.close();
}

void YaesuCatRadio::ask(uint8_t opcode, uint16_t length) {
    // Done before the query goes out, so that leftover bytes are not counted towards its
    // fixed-length answer.
    if (watch.inDoubt()) {
        serial.resynchronise();
    }
    serial.ask(opcode, length);
}

CatLink::Take YaesuCatRadio::takeWaiting() {
    const CatLink::Take taken = serial.takeWaiting();
    if (serial.strayBytesSeen()) {
        watch.noise();
    }
    return taken;
}

uint32_t YaesuCatRadio::quietTicksWhile(bool busy, uint16_t pollsPerTick) const {
    // News comes before the busy test, so even an idle radio gets no quiet time while some waits.
    if (watch.newsWaiting()) {
        return 0;
    }
    return busy ? serial.ticksBeforeWaitEnds(uint32_t{resident::bytesPerPoll} * pollsPerTick)
                : resident::quietForever;
}

void YaesuCatRadio::answered() {
    serial.disarm();
    watch.answered();
}

void YaesuCatRadio::noise() {
    watch.noise();
    serial.resynchronise();
}

void YaesuCatRadio::giveUp() {
    if (serial.holding()) {
        watch.timedOutInNoise(); // never sent: the line did not quiet
    } else {
        watch.timedOut();
    }
    untrusted = 1;
    serial.reset();
    serial.resynchronise();
}

// Unlike giveUp, this reports no time-out to the watch, but setUpAgain makes doubt say timedOut.
void YaesuCatRadio::startOver() {
    serial.reset();
    serial.resynchronise();
    untrusted = 1;
    setUpAgain = 1;
}

void YaesuCatRadio::trustAgain() {
    untrusted = 0;
    setUpAgain = 0;
}

bool YaesuCatRadio::trusted() const {
    return !untrusted && !watch.inDoubt();
}

DialCheck::Doubt YaesuCatRadio::doubt() const {
    // The flag outranks the watch: an answer alone does not lift it, trustAgain must.
    return setUpAgain ? DialCheck::Doubt::timedOut : watch.doubt();
}
