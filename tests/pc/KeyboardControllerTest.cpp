// The keyboard controller model: one scan code at a time in its output buffer, the next only
// after the acknowledge, IRQ 1 while one waits, and the BIOS's service of what reaches it.
#include "pc/KeyboardController.h"
#include "pc/BiosDataArea.h"
#include "pc/Machine.h"

#include <gtest/gtest.h>

namespace {

using pc::KeyboardController;

class KeyboardControllerTest : public testing::Test {
protected:
    KeyboardControllerTest() {
        machine.disableInterrupts(); // the test plays the handler
    }
    bool requesting() { return machine.pics().master().irr() & (1u << KeyboardController::irq); }
    void acknowledge() {
        const uint8_t b = machine.bus().in(0x61);
        machine.bus().out(0x61, static_cast<uint8_t>(b | 0x80));
        machine.bus().out(0x61, b);
    }

    pc::Machine machine;
    pc::MachineScope scope{machine};
    KeyboardController& keyboard = machine.keyboard();
};

TEST_F(KeyboardControllerTest, NextCodeWaitsForTheAcknowledge) {
    EXPECT_FALSE(requesting());
    keyboard.receive(0x4D);
    keyboard.receive(0xCD);
    EXPECT_TRUE(requesting());
    EXPECT_EQ(machine.bus().in(0x60), 0x4D);
    EXPECT_EQ(machine.bus().in(0x60), 0x4D); // reading does not take it
    EXPECT_EQ(keyboard.waiting(), 2u);
    acknowledge();
    EXPECT_EQ(machine.bus().in(0x60), 0xCD);
    EXPECT_EQ(keyboard.waiting(), 1u);
    acknowledge();
    EXPECT_EQ(keyboard.waiting(), 0u);
}

TEST_F(KeyboardControllerTest, AKeyboardThatRunsFarAheadLosesOnlyWhatIsBeyondTheQueue) {
    for (std::size_t i = 0; i < KeyboardController::queueLimit + 10; ++i) {
        keyboard.receive(static_cast<uint8_t>(i));
    }
    EXPECT_EQ(keyboard.waiting(), KeyboardController::queueLimit + 1); // and the one in the buffer
}

// The BIOS keeps the shift flags and Caps Lock, and buffers the presses of other keys.
TEST_F(KeyboardControllerTest, BiosKeepsTheFlagsAndBuffersKeyPresses) {
    struct Step {
        uint8_t code;
        uint8_t flags;
    };
    const Step steps[] = {
        {0x2A, 0x02}, {0x1D, 0x06}, {0x36, 0x07}, {0x38, 0x0F}, {0xB6, 0x0E},
        {0x3A, 0x4E}, {0xBA, 0x4E}, {0xE0, 0x4E}, {0x9D, 0x4A}, {0x10, 0x4A},
        {0x90, 0x4A}, {0xAA, 0x48}, {0xB8, 0x40}, {0x3A, 0x00},
    };
    machine.enableInterrupts();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        keyboard.receive(s.code);
        machine.enableInterrupts();
        EXPECT_EQ(machine.bios().byte(pc::BiosDataArea::keyboardFlags), s.flags);
    }
    EXPECT_EQ(machine.bios().popKey(), 0x1000);
    EXPECT_EQ(machine.bios().popKey(), -1);
    keyboard.setCapsLock(true);
    EXPECT_EQ(machine.bios().byte(pc::BiosDataArea::keyboardFlags), 0x40);
}

TEST_F(KeyboardControllerTest, BiosKeyBufferHoldsFifteenKeys) {
    for (uint16_t key = 1; key <= 20; ++key) {
        machine.bios().pushKey(key);
    }
    for (int32_t key = 1; key <= 15; ++key) {
        EXPECT_EQ(machine.bios().popKey(), key);
    }
    EXPECT_EQ(machine.bios().popKey(), -1);
}

} // namespace
