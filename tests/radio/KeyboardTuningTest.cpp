// The Caps-Lock tuning keys through the simulated keyboard controller and the BIOS: step sizes,
// the keys that reach the BIOS, the mode letters and the one hook shared by every object.
#include "KeyboardStation.h"

#include "config/ModeConfig.h"
#include "radio/KeyboardTuning.h"

#include <vector>

namespace {

using pc::SimulatedKeyboard;
namespace scan = pc::scan;

// Key presses go from the simulated keyboard through the controller's interrupt to the tuning
// hook, which either consumes them or leaves them to the BIOS. The tests look at both ends: the
// totals, mode key and change flag collected by the hook, and the keys the BIOS buffered. Each
// take call hands over what has gathered and clears it, so the order of presses and takes decides
// the expected numbers. start() has to come before the presses that should count, and the hook is
// held by one object at a time.
class KeyboardTuningTest : public KeyboardStation {
protected:
    // Runs before the base classes destroy the machine and keyboard, so the hook is gone by then.
    // Stopping an object that no longer holds the hook is harmless.
    ~KeyboardTuningTest() override { tuning.stop(); }
    KeyboardTuning tuning;
};

TEST_F(KeyboardTuningTest, StepSizesFollowShiftAndCtrl) {
    struct Case {
        // Bits of the keys held during the press, combined with OR.
        uint8_t modifiers;
        int32_t step;
    };
    const Case cases[] = {
        {0, 1},
        {SimulatedKeyboard::rightShift, 100},
        {SimulatedKeyboard::leftShift, 100},
        {SimulatedKeyboard::leftShift | SimulatedKeyboard::rightShift, 100},
        {SimulatedKeyboard::ctrl, 10},
        {SimulatedKeyboard::ctrl | SimulatedKeyboard::rightShift, 1000},
        {SimulatedKeyboard::ctrl | SimulatedKeyboard::leftShift, 1000},
        {SimulatedKeyboard::ctrl | SimulatedKeyboard::leftShift | SimulatedKeyboard::rightShift,
         1000},
        {SimulatedKeyboard::alt, 1}, // Alt does not count
    };
    tuning.start();
    keyboard.setCapsLock(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modifiers);
        keyboard.pressExtended(scan::right, c.modifiers);
        // One step right but two up, so that mixed-up totals would show: with Ctrl and Shift, 1000
        // against 2000.
        keyboard.pressExtended(scan::up, c.modifiers);
        keyboard.pressExtended(scan::up, c.modifiers);
        EXPECT_EQ(tuning.takeLeftRight(), c.step);
        EXPECT_EQ(tuning.takeUpDown(), 2 * c.step);
        // The change flag is separate from the totals: taking them leaves it set, and only its own
        // take clears it.
        EXPECT_EQ(tuning.takeChanged(), 1);
        // The totals were emptied above, so one press back gives minus one step, not zero.
        keyboard.pressExtended(scan::left, c.modifiers);
        keyboard.press(scan::down, c.modifiers); // the keypad's arrow
        EXPECT_EQ(tuning.takeLeftRight(), -c.step);
        EXPECT_EQ(tuning.takeUpDown(), -c.step);
        EXPECT_EQ(tuning.takeChanged(), 1);
    }
    // The shift keys themselves reached the BIOS, and every modifier is released again.
    EXPECT_EQ(machine.bios().byte(pc::BiosDataArea::keyboardFlags),
              pc::KeyboardController::capsLockFlag);
}

TEST_F(KeyboardTuningTest, TotalsAreTakenOnceAndUpDownLeavesTheDialUnchanged) {
    tuning.start();
    keyboard.setCapsLock(true);
    // Presses add up between takes: three of 1000 each make 3000.
    for (int i = 0; i < 3; ++i) {
        keyboard.pressExtended(scan::right, SimulatedKeyboard::ctrl | SimulatedKeyboard::leftShift);
    }
    EXPECT_EQ(tuning.takeLeftRight(), 3000);
    EXPECT_EQ(tuning.takeChanged(), 1);
    EXPECT_EQ(tuning.takeLeftRight(), 0);
    EXPECT_EQ(tuning.takeChanged(), 0);

    // The flag was cleared above, so a 1 after these presses could come only from the down keys.
    keyboard.pressExtended(scan::down);
    keyboard.pressExtended(scan::down);
    EXPECT_EQ(tuning.takeUpDown(), -2);
    EXPECT_EQ(tuning.takeChanged(), 0);
    EXPECT_EQ(tuning.takeUpDown(), 0);
}

// With Caps Lock on the tuning keys are consumed; every other key, and every key with Caps Lock
// off, reaches the BIOS as before.
TEST_F(KeyboardTuningTest, OnlyTuningKeysUnderCapsLockAreKeptFromTheBios) {
    tuning.start();
    // Three tuning keys and Q, which is none.
    const uint8_t typed[] = {scan::right, scan::letterF, scan::letterQ, scan::up};
    for (const uint8_t key : typed) {
        keyboard.press(key);
    }
    // Looking also empties the BIOS buffer, so the next look shows the second round alone.
    EXPECT_EQ(keysTheBiosSaw(), std::vector<uint8_t>(std::begin(typed), std::end(typed)));
    EXPECT_EQ(tuning.takeLeftRight(), 0);
    EXPECT_EQ(tuning.takeUpDown(), 0);
    EXPECT_EQ(tuning.takeModeKey(), 0);
    EXPECT_EQ(tuning.takeChanged(), 0);

    keyboard.setCapsLock(true);
    for (const uint8_t key : typed) {
        keyboard.press(key);
    }
    EXPECT_EQ(keysTheBiosSaw(), std::vector<uint8_t>{scan::letterQ});
    EXPECT_EQ(tuning.takeLeftRight(), 1);
    EXPECT_EQ(tuning.takeUpDown(), 1);
    EXPECT_EQ(tuning.takeModeKey(), modeFm);

    // The hook stays installed; Caps Lock is checked as keys arrive, so this arrow goes through
    // and adds no step.
    keyboard.setCapsLock(false);
    keyboard.press(scan::left);
    EXPECT_EQ(keysTheBiosSaw(), std::vector<uint8_t>{scan::left});
    EXPECT_EQ(tuning.takeLeftRight(), 0);
}

TEST_F(KeyboardTuningTest, ModeLettersChooseTheLastModePressed) {
    struct Case {
        uint8_t letter;
        uint16_t mode;
    };
    const Case cases[] = {{scan::letterL, modeLsb},
                          {scan::letterU, modeUsb},
                          {scan::letterC, modeCw},
                          {scan::letterF, modeFm},
                          {scan::letterA, modeAm}};
    tuning.start();
    keyboard.setCapsLock(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Shift, which multiplies the arrow steps, makes no difference to the letters.
        keyboard.press(c.letter, SimulatedKeyboard::leftShift);
        EXPECT_EQ(tuning.takeModeKey(), c.mode);
        EXPECT_EQ(tuning.takeModeKey(), 0);
    }
    // Mode keys are not queued: L replaces the U not yet taken.
    keyboard.press(scan::letterU);
    keyboard.press(scan::letterL);
    EXPECT_EQ(tuning.takeModeKey(), modeLsb);
}

TEST_F(KeyboardTuningTest, OneHookForAllObjectsAndNothingFromBeforeItsInstallation) {
    // Kept to check that stop() puts back exactly the handler found by start().
    const pc::Vector bios = machine.ownVector(pc::KeyboardController::biosVector);
    tuning.start();
    keyboard.setCapsLock(true);
    KeyboardTuning second;
    // The hook is already held, so this start leaves the second object inactive and the first one
    // counting.
    second.start();
    EXPECT_EQ(second.isActive(), 0);
    keyboard.pressExtended(scan::right);
    EXPECT_EQ(second.takeLeftRight(), 0);
    EXPECT_EQ(second.takeChanged(), 0);
    second.stop(); // not its hook: nothing changes
    keyboard.pressExtended(scan::right);
    // One press before and one after second.stop(): a total of 2 shows the first hook kept
    // running.
    EXPECT_EQ(tuning.takeLeftRight(), 2);

    // Deliberately left untaken, so that a step, a mode and a change are pending when the hook
    // goes.
    keyboard.pressExtended(scan::right);
    keyboard.pressExtended(scan::up);
    keyboard.press(scan::letterC);
    tuning.stop();
    EXPECT_EQ(machine.ownVector(pc::KeyboardController::biosVector), bios);
    // Caps Lock is still on, yet the arrow now reaches the BIOS. It is the only key there, as the
    // earlier ones were consumed.
    keyboard.pressExtended(scan::right);
    EXPECT_EQ(keysTheBiosSaw(), std::vector<uint8_t>{scan::right});

    // A step left over from the first hook does not reach the next one.
    second.start();
    EXPECT_EQ(second.isActive(), 1);
    EXPECT_EQ(second.takeLeftRight(), 0);
    EXPECT_EQ(second.takeUpDown(), 0);
    EXPECT_EQ(second.takeModeKey(), 0);
    EXPECT_EQ(second.takeChanged(), 0);
    keyboard.pressExtended(scan::left);
    EXPECT_EQ(second.takeLeftRight(), -1);
}

// Keys typed faster than anything reads them, with interrupts held off meanwhile, all count.
TEST_F(KeyboardTuningTest, ABurstOfKeysLosesNoStep) {
    tuning.start();
    keyboard.setCapsLock(true);
    // The codes pile up at the controller until interrupts are enabled again, then are served in
    // order.
    machine.disableInterrupts();
    for (int i = 0; i < 150; ++i) {
        keyboard.pressExtended(scan::right, SimulatedKeyboard::ctrl);
    }
    machine.enableInterrupts();
    EXPECT_EQ(machine.keyboard().waiting(), 0u);
    // 150 presses with Ctrl at 10 each; one lost press would leave 1490.
    EXPECT_EQ(tuning.takeLeftRight(), 1500);
    // A lost Ctrl release would leave its flag set here and make later steps too large.
    EXPECT_EQ(machine.bios().byte(pc::BiosDataArea::keyboardFlags),
              pc::KeyboardController::capsLockFlag);
}

} // namespace
