#include "orbit/OrbitDriver.h"

#include "config/ResidentInterface.h"
#include "pc/Interrupts.h"

#include <array>
#include <cstring>

namespace orbit {

namespace {

constexpr uint8_t nop = 0x90;
constexpr uint8_t farJump = 0xEA;

std::array<uint8_t, signatureOffset + 17 + 1> entryRecord{};

uint16_t previousCall = 0;
uint16_t callCount = 0;

void orbitHandler(pc::Registers& regs, std::span<const uint8_t>) {
    const uint16_t thisCall = regs.ax;
    ++callCount;
    regs.bx = previousCall;
    regs.cx = callCount;
    previousCall = thisCall;
}

} // namespace

uint8_t orbitInterrupt() {
    return static_cast<uint8_t>(hexadecimalVariable("QVORB", defaultOrbitInterrupt));
}

uint8_t install() {
    const uint8_t n = orbitInterrupt();
    if (!dos::isFreeForPrograms(n)) {
        return interruptInUse;
    }
    entryRecord.fill(0);
    entryRecord[0] = nop;
    entryRecord[1] = farJump;
    std::memcpy(entryRecord.data() + signatureOffset, orbitSignature, std::strlen(orbitSignature));
    dos::setVector(n, pc::Vector(orbitHandler, entryRecord));
    return 0;
}

bool callOrbit(pc::Registers& regs, std::span<const uint8_t> data) {
    return dos::callInterrupt(orbitInterrupt(), regs, data);
}

void reset() {
    previousCall = 0;
    callCount = 0;
}

} // namespace orbit
