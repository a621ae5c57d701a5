/*
 * Gathers tuning keys inside the keyboard interrupt and hands them to polling code as running
 * totals. The handler adds steps or stores a mode in the shared totals, and the take methods read
 * and zero them through one template. Two flags settle ownership: hookInstalled lets one object at
 * a time claim the interrupt, and that object's own active flag lets it read the totals and remove
 * the hook.
 */
#include "radio/KeyboardTuning.h"

#include "pc/Cpu.h"
#include "pc/Interrupts.h"
#include "pc/Machine.h"
#include "pc/PortIo.h"

#include "config/ModeConfig.h"

namespace {

constexpr uint16_t keyboardData = 0x60;
constexpr uint16_t keyboardControl = 0x61;
constexpr uint8_t acknowledgeBit = 0x80;
constexpr uint16_t keyboardFlagsOffset = 0x17;
constexpr uint8_t capsLockFlag = 0x40;
constexpr uint8_t stepIndexMask = 0x07;

constexpr uint8_t upKey = 0x48;
constexpr uint8_t downKey = 0x50;
constexpr uint8_t rightKey = 0x4D;
constexpr uint8_t leftKey = 0x4B;

struct ModeLetter {
    uint8_t scanCode;
    uint16_t mode;
};
constexpr ModeLetter modeLetters[] = {
    {0x26, modeLsb}, {0x16, modeUsb}, {0x2E, modeCw}, {0x21, modeFm}, {0x1E, modeAm},
};

// Acts on a tuning key; false for a key that is not one.
bool collect(KeyboardTuning::Totals& t, uint8_t code, uint16_t step) {
    switch (code) {
    case upKey:
        t.upDownSteps += step;
        return true;
    case downKey:
        t.upDownSteps -= step;
        return true;
    case rightKey:
        t.leftRightSteps += step;
        // Left and Right raise this flag; Up and Down change their total without it.
        t.tuneChanged = 1;
        return true;
    case leftKey:
        t.leftRightSteps -= step;
        t.tuneChanged = 1;
        return true;
    default:
        break;
    }
    for (const ModeLetter& m : modeLetters) {
        if (m.scanCode == code) {
            t.modeKey = m.mode;
            return true;
        }
    }
    return false;
}

} // namespace

KeyboardTuning::Totals KeyboardTuning::shared;

void KeyboardTuning::start() {
    if (shared.hookInstalled == 1) {
        return;
    }
    shared.hook.install(keyboardIrq, pc::Vector(keyboardHandler));
    shared.hookInstalled = 1;
    active = 1;
    shared.leftRightSteps = 0;
    shared.upDownSteps = 0;
    shared.tuneChanged = 0;
    shared.modeKey = 0;
}

void KeyboardTuning::stop() {
    // The destructor comes here too, so a second call, or one from an object that never got the
    // hook, must not remove another object's hook.
    if (active) {
        active = 0;
        shared.hookInstalled = 0;
        shared.hook.restore();
    }
}

// Read and cleared with the keyboard interrupt held off, so no key step falls between.
template <typename T> T KeyboardTuning::take(T& total) {
    if (!active) {
        return 0;
    }
    pc::disableInterrupts();
    const T value = total;
    total = 0;
    pc::enableInterrupts();
    return value;
}

uint16_t KeyboardTuning::takeChanged() {
    return take(shared.tuneChanged);
}

int32_t KeyboardTuning::takeLeftRight() {
    return take(shared.leftRightSteps);
}

int32_t KeyboardTuning::takeUpDown() {
    return take(shared.upDownSteps);
}

uint16_t KeyboardTuning::takeModeKey() {
    return take(shared.modeKey);
}

void KeyboardTuning::keyboardHandler(pc::Registers& regs, std::span<const uint8_t> data) {
    const uint8_t flags = pc::machine().bios().byte(keyboardFlagsOffset);
    const bool passOn = shared.hook.wasEnabled == 1;
    // If the interrupt was not enabled before, nothing is chained to, and the key is handled here
    // even with Caps Lock off.
    if (!(flags & capsLockFlag) && passOn) {
        dos::chainTo(shared.hook.previousHandler, regs, data);
        return;
    }
    // Ctrl with left Shift sets bits 4 and 2, index 6, which gives steps of 1000.
    const uint16_t step = stepSizes[flags & stepIndexMask];
    // A key release carries the top bit, 0xC8 for Up, so it matches nothing in collect and is
    // passed on like other keys.
    if (!collect(shared, pc::inPort(keyboardData), step) && passOn) {
        // The BIOS reads the same code again and finishes the interrupt itself.
        dos::chainTo(shared.hook.previousHandler, regs, data);
        return;
    }
    // A key kept from the BIOS must be acknowledged here: the top bit is raised and the old value
    // put back, then the interrupt controller is told, or it would hold back further keys.
    const uint8_t control = pc::inPort(keyboardControl);
    pc::outPort(keyboardControl, static_cast<uint8_t>(control | acknowledgeBit));
    pc::outPort(keyboardControl, control);
    IrqHook::endOfInterrupt(shared.hook.irq);
}
