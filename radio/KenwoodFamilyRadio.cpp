#include "radio/KenwoodFamilyRadio.h"

#include "radio/TickWait.h"
#include "resident/Runtime.h"

namespace {
// "?;", or any two bytes in its place.
constexpr char probeAnswer[] = "**";
} // namespace

KenwoodFamilyRadio::KenwoodFamilyRadio(const RadioConfig& config, const Line& line,
                                       const char* name)
    : link(&reply[0], kenwood::lineCapacity, kenwood::terminator, line.timeoutSeconds),
      watch(name, link), line(line) {
    const uint32_t baud = line.configurable && config.baud != 0 ? config.baud : line.baud;
    if (!link.open(config.port, baud, kenwood::dataBits, kenwood::noParity, kenwood::stopBits,
                   config.irq, config.ioBase)) {
        ok = 0;
        return;
    }
    if (!probe()) {
        ok = 0;
        // A radio told something at the end is told it even when it did not answer.
        if (line.lastCommand == nullptr) {
            link.close();
        }
    }
}

KenwoodFamilyRadio::~KenwoodFamilyRadio() {
    if (line.lastCommand != nullptr && link.isOpen()) {
        link.sendCommand(line.lastCommand);
        waitTicks(static_cast<uint16_t>(line.timeoutSeconds * LineLink::ticksPerSecond));
    }
    link.close();
}

// A blank command: the radio answers anything, if only with "?;".
uint16_t KenwoodFamilyRadio::probe() {
    link.sendLine(kenwood::blank);
    return line.countsReplies ? link.awaitReply(probeAnswer) : link.awaitLine();
}

uint16_t KenwoodFamilyRadio::isReady() {
    return ready;
}

void KenwoodFamilyRadio::poll() {
    if (watch.setupDue()) {
        setUpAgain();
        setUpAgainDone();
    }
    if (!ready) {
        takeReplies(); // replies that come while idle wait in the ring for the next read-back
    }
}

// A ready radio's poll only looks at its watch; a busy one's at its link.
uint32_t KenwoodFamilyRadio::quietTicks(uint16_t pollsPerTick) const {
    if (watch.newsWaiting()) {
        return 0;
    }
    return ready ? resident::quietForever
                 : link.ticksBeforeWaitEnds(uint32_t{resident::bytesPerPoll} * pollsPerTick);
}

void KenwoodFamilyRadio::setUpAgain() {
    link.reset();
    setUp();
    untrusted = 1; // where the new radio's dials stand is no retune
    if (!ready) {
        requestReadback();
    }
}

void KenwoodFamilyRadio::askStatus() {
    ready = 0;
    link.passOverWaiting(); // it shows the dials as they were before the last commands
    link.sendLine(kenwood::status);
}

void KenwoodFamilyRadio::startOverAfterTimeout() {
    if (link.timedOut()) {
        noteMissedReply();
        link.reset();
        requestReadback();
    }
}

void KenwoodFamilyRadio::noteMissedReply() {
    if (link.heardSinceArmed()) {
        watch.timedOutInNoise();
    } else {
        watch.timedOut();
    }
}

void KenwoodFamilyRadio::dumpDebug() {
    watch.dump();
}

uint16_t KenwoodFamilyRadio::readbackChanged() {
    return changed;
}

uint16_t KenwoodFamilyRadio::readbackMode() {
    return rxMode;
}

bool KenwoodFamilyRadio::takeDial(int32_t units, int32_t& known, int32_t step) {
    return rxCheck.takeDial(units, known, step, doubt(), changed, rxWholeDue);
}

DialCheck::Doubt KenwoodFamilyRadio::doubt() const {
    return untrusted ? DialCheck::Doubt::timedOut : watch.doubt();
}
