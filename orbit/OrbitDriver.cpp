/*
 * Answers the orbit interrupt by reporting its own traffic. install points the vector at
 * orbitHandler, and callOrbit raises the interrupt; both take the number from orbitInterrupt, so
 * they meet on the same vector. The handler's memory between calls is the two counters below.
 */
#include "orbit/OrbitDriver.h"

#include "api/EntryRecord.h"
#include "api/ResidentInterface.h"
#include "pc/Interrupts.h"

namespace orbit {

namespace {

api::OrbitEntryRecord entryRecord{};

uint16_t previousCall = 0;
uint16_t callCount = 0;

// BX is loaded before previousCall is overwritten, or it would echo the current call. AX is left
// as received, and the 16-bit count wraps from 65535 to 0.
void orbitHandler(pc::Registers& regs, std::span<const uint8_t>) {
    const uint16_t thisCall = regs.ax;
    ++callCount;
    regs.bx = previousCall;
    regs.cx = callCount;
    previousCall = thisCall;
}

} // namespace

uint8_t orbitInterrupt() {
    return api::vectorNumber(api::orbitInterruptNumber());
}

uint8_t install() {
    const uint8_t n = orbitInterrupt();
    if (!dos::isFreeForPrograms(n)) {
        return interruptInUse;
    }
    // Calls reach the handler through the vector; the record only tells who owns it.
    entryRecord = api::entryRecord(api::orbitSignature);
    dos::setVector(n, pc::Vector(orbitHandler, entryRecord));
    return 0;
}

bool callOrbit(pc::Registers& regs, std::span<const uint8_t> data) {
    return dos::callInterrupt(orbitInterrupt(), regs, data);
}

// Clears the counters only; a vector that install has set stays set.
void reset() {
    previousCall = 0;
    callCount = 0;
}

} // namespace orbit
