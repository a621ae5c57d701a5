// The operator's tuning keys: with Caps Lock on, the arrow keys step a frequency (Left/Right
// retune, Up/Down add an offset) by 1, 10 (Ctrl), 100 (Shift) or 1000 (Ctrl and Shift), and
// L, U, C, F and A choose a mode. The keys are collected by a hook on the keyboard interrupt into
// totals shared by every object, since there is one keyboard; only the object that installed
// the hook reads them.
#pragma once

#include "pc/Registers.h"
#include "radio/IrqHook.h"

#include <array>
#include <cstdint>
#include <span>

class KeyboardTuning {
public:
    static constexpr uint16_t keyboardIrq = 1;

    // What the keyboard interrupt has collected since the hook was installed.
    struct Totals {
        uint16_t hookInstalled = 0;
        IrqHook hook;
        uint16_t tuneChanged = 0;
        int32_t leftRightSteps = 0;
        int32_t upDownSteps = 0;
        uint16_t modeKey = 0;
    };
    static Totals shared;
    // Step sizes by the low three bits of the BIOS keyboard flags (right Shift, left Shift, Ctrl).
    static constexpr std::array<uint16_t, 8> stepSizes{1, 100, 100, 100, 10, 1000, 1000, 1000};

    KeyboardTuning() = default;
    ~KeyboardTuning() { stop(); }
    KeyboardTuning(const KeyboardTuning&) = delete;
    KeyboardTuning& operator=(const KeyboardTuning&) = delete;

    // Installs the hook unless another object holds it; this object then stays inactive.
    void start();
    // Removes the hook if this object installed it.
    void stop();

    // Each returns the total and clears it, or 0 when this object is inactive.
    uint16_t takeChanged();
    int32_t takeLeftRight();
    int32_t takeUpDown();
    uint16_t takeModeKey();

    uint16_t isActive() const { return active; }

    // The IRQ 1 service while the hook is installed.
    static void keyboardHandler(pc::Registers& regs, std::span<const uint8_t> data);
    // Back to no hook and nothing collected (a test's fresh start; the hook's machine is gone).
    static void resetShared() { shared = Totals{}; }

private:
    template <typename T> T take(T& total);

    uint16_t active = 0;
};
