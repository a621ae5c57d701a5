// The host's keyboard inputs: input-device events as scan codes, a recorded event stream and a
// device that goes away, the missing or wrong device, and quintkeys' socket.
#include "pc/BiosDataArea.h"
#include "pc/Machine.h"
#include "pc/host/EvdevKeyboard.h"
#include "pc/host/HostBackend.h"
#include "pc/host/KeySocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <linux/input.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using pc::KeyboardController;
using pc::host::EvdevKeyboard;

// Two bytes are room for an E0h prefix and one code. A key that sends nothing gives n = 0 and so
// an empty vector.
std::vector<uint8_t> codesOf(uint16_t key, int32_t value) {
    uint8_t codes[2];
    const int n = EvdevKeyboard::scanCodes(key, value, codes);
    return {codes, codes + n};
}

TEST(EvdevScanCodes, KeysAsThePcKeyboardSendsThem) {
    struct Case {
        uint16_t key;
        int32_t value; // 1 press, 2 repeat, 0 release
        std::vector<uint8_t> codes;
    };
    // A release is the press code with bit 7 set: L is 26h, then A6h. The prefix stays as it is:
    // Up released is E0h, C8h. Keypad 8 shares 48h with Up and is told apart only by having no
    // prefix.
    const Case cases[] = {
        {KEY_L, 1, {0x26}},
        {KEY_L, 0, {0xA6}},
        {KEY_LEFTSHIFT, 1, {0x2A}},
        {KEY_RIGHTSHIFT, 0, {0xB6}},
        {KEY_LEFTCTRL, 1, {0x1D}},
        {KEY_RIGHTCTRL, 1, {0xE0, 0x1D}},
        {KEY_RIGHT, 1, {0xE0, 0x4D}},
        {KEY_RIGHT, 2, {0xE0, 0x4D}},
        {KEY_UP, 0, {0xE0, 0xC8}},
        {KEY_KP8, 1, {0x48}},
        {KEY_F12, 1, {0x58}},
        {KEY_CAPSLOCK, 1, {}}, // the LED says it
        {KEY_F13, 1, {}},
        {KEY_VOLUMEUP, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.value);
        EXPECT_EQ(codesOf(c.key, c.value), c.codes);
    }
}

// Gives each test a current machine on a host backend with a fresh runtime directory and QVKBD
// unset, so neither the user's keyboard setting nor another test's socket gets in.
class HostKeyboardTest : public testing::Test {
protected:
    HostKeyboardTest() {
        char pattern[] = "/tmp/quint-keys-XXXXXX";
        EXPECT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        ::unsetenv("QVKBD");
        machine = std::make_unique<pc::Machine>(std::make_unique<pc::host::HostBackend>(dir));
        scope = std::make_unique<pc::MachineScope>(*machine);
    }
    ~HostKeyboardTest() override {
        // The scope refers to the machine and goes first; the machine goes before the directory
        // its backend uses is removed.
        scope.reset();
        machine.reset();
        std::filesystem::remove_all(dir);
        ::unsetenv("QVKBD");
    }

    // The cast is unchecked: it holds because every machine this fixture makes is given a
    // HostBackend.
    pc::host::HostBackend& backend() {
        return static_cast<pc::host::HostBackend&>(machine->backend());
    }
    uint8_t flags() { return machine->bios().byte(pc::BiosDataArea::keyboardFlags); }
    // Idles until `done` or a generous bound.
    template <typename Done> bool idleUntil(Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the time, so one met during the last idle still counts.
        // The bound is only looked at between idles.
        for (;;) {
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
            machine->idle();
        }
    }
    std::vector<std::string> logged() const { return machine->eventLog().lines(); }

    static input_event event(uint16_t type, uint16_t code, int32_t value) {
        input_event e{};
        e.type = type;
        e.code = code;
        e.value = value;
        return e;
    }

    std::string dir;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<pc::MachineScope> scope;
};

// A recording of Caps Lock going on, Shift and Right, with the synchronisation reports a device
// sends between them, handed over in pieces that split its records.
TEST_F(HostKeyboardTest, RecordedStreamBecomesScanCodesAndTheCapsLockFlag) {
    // No device path: the test hands the bytes to take() itself.
    EvdevKeyboard keyboard(backend(), machine->events(), machine->keyboard(), "");
    const std::vector<input_event> recording = {
        event(EV_LED, LED_CAPSL, 1),      event(EV_SYN, SYN_REPORT, 0),
        event(EV_MSC, MSC_SCAN, 0x70039), event(EV_KEY, KEY_CAPSLOCK, 1),
        event(EV_KEY, KEY_LEFTSHIFT, 1),  event(EV_SYN, SYN_REPORT, 0),
        event(EV_KEY, KEY_RIGHT, 1),      event(EV_KEY, KEY_RIGHT, 2),
        event(EV_KEY, KEY_RIGHT, 0),      event(EV_SYN, SYN_REPORT, 0),
        event(EV_KEY, KEY_Q, 1),          event(EV_KEY, KEY_Q, 0),
        event(EV_KEY, KEY_LEFTSHIFT, 0),
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(recording.data());
    const std::size_t size = recording.size() * sizeof(input_event);
    // Seven does not divide the size of a record (24 bytes on 64-bit Linux, where 13 records make
    // 312 bytes: 44 full pieces and a last one of 4). Records therefore span calls, and take() has
    // to keep the unfinished part until the rest comes.
    for (std::size_t at = 0; at < size; at += 7) {
        keyboard.take({bytes + at, std::min<std::size_t>(7, size - at)});
        machine->enableInterrupts();
    }
    // Equality, not a bit test: the Shift flag must be gone again after its release. Caps Lock
    // comes from the LED event, as the key itself sends no code.
    EXPECT_EQ(flags(), KeyboardController::capsLockFlag);
    std::vector<uint8_t> buffered;
    // A negative result means the buffer is empty. The scan code is the high byte; the low byte is
    // dropped, so the check does not depend on Shift.
    for (int32_t key; (key = machine->bios().popKey()) >= 0;) {
        buffered.push_back(static_cast<uint8_t>(key >> 8));
    }
    // The press and the repeat of Right each leave an entry, while Shift and the releases leave
    // none.
    EXPECT_EQ(buffered, (std::vector<uint8_t>{0x4D, 0x4D, 0x10})); // Right twice, then Q
    EXPECT_EQ(machine->keyboard().waiting(), 0u);
}

// A device that goes away is said once; nothing hangs, and the keyboard waits for it.
TEST_F(HostKeyboardTest, DeviceThatIsMissingOrGoesAwayIsSaidOnce) {
    const std::string path = dir + "/event-kbd";
    EvdevKeyboard keyboard(backend(), machine->events(), machine->keyboard(), path);
    EXPECT_FALSE(keyboard.isOpen());
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0],
              "Keyboard " + path + ": No such file or directory; tuning keys wait for it");

    int ends[2];
    // One end of a socket pair plays the device: whole records written to the other end arrive as
    // its events, and closing that end reads as end of file.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    keyboard.attach(ends[0]);
    const input_event press = event(EV_KEY, KEY_A, 1);
    ASSERT_EQ(::write(ends[1], &press, sizeof press), static_cast<ssize_t>(sizeof press));
    // Scan code 1Eh for A in the high byte, with a low byte of zero.
    EXPECT_TRUE(idleUntil([&] { return machine->bios().popKey() == 0x1E00; }));
    ::close(ends[1]); // unplugged
    EXPECT_TRUE(idleUntil([&] { return !keyboard.isOpen(); }));
    // Still only the line from the failed open: the device's going away adds no second one.
    EXPECT_EQ(logged().size(), 1u);
}

TEST_F(HostKeyboardTest, KeyboardInputStartsWhenTheProgramTakesTheKeyboardInterrupt) {
    struct Case {
        const char* qvkbd;
        std::string line;
        bool listens;
    };
    // The order matters: QVKBD is not unset between the cases, so the one without it has to come
    // first.
    const Case cases[] = {
        {nullptr, "No keyboard device (QVKBD is not set): quintkeys sends the tuning keys", true},
        {"/dev/null", "Keyboard /dev/null: not an input device; tuning keys wait for it", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The old machine is gone before the next is built on the same directory, and QVKBD is set
        // before that.
        scope.reset();
        machine.reset();
        if (c.qvkbd) {
            ::setenv("QVKBD", c.qvkbd, 1);
        }
        machine = std::make_unique<pc::Machine>(std::make_unique<pc::host::HostBackend>(dir));
        scope = std::make_unique<pc::MachineScope>(*machine);
        EXPECT_TRUE(logged().empty());
        // Building the machine logs nothing; setting this vector starts the input. It is set twice
        // to show that a second time neither starts it nor logs again.
        machine->setVector(KeyboardController::biosVector, machine->getVector(0x09));
        machine->setVector(KeyboardController::biosVector, machine->getVector(0x09));
        EXPECT_EQ(logged(), std::vector<std::string>{c.line});
        const int client = pc::host::KeySocket::connect(dir);
        EXPECT_EQ(client >= 0, c.listens);
        if (client >= 0) {
            ::close(client);
        }
    }
}

// quintkeys' packets reach the keyboard as a keyboard's codes; a packet of another size or kind
// is not taken, and a client that just goes away costs nothing.
TEST_F(HostKeyboardTest, KeySocketTakesTheSameUsersPackets) {
    machine->setVector(KeyboardController::biosVector, machine->getVector(0x09));
    const int client = pc::host::KeySocket::connect(dir);
    ASSERT_GE(client, 0);
    // Caps Lock on, then Right pressed and released (E0h 4Dh, E0h CDh). The next three are too
    // short, of an unknown kind and too long. The valid 2Eh comes last: once it is buffered the
    // others have been dealt with, and a 10h taken from them would show.
    const std::vector<std::vector<uint8_t>> packets = {
        {'c', 1}, {'k', 0xE0}, {'k', 0x4D},       {'k', 0xE0}, {'k', 0xCD},
        {'k'},    {'x', 0x10}, {'k', 0x10, 0x10}, {'k', 0x2E},
    };
    for (const auto& p : packets) {
        ASSERT_EQ(::send(client, p.data(), p.size(), 0), static_cast<ssize_t>(p.size()));
    }
    std::vector<uint8_t> buffered;
    // Keys are collected across calls, since each pop removes one and the two may arrive in
    // different idles.
    EXPECT_TRUE(idleUntil([&] {
        for (int32_t key; (key = machine->bios().popKey()) >= 0;) {
            buffered.push_back(static_cast<uint8_t>(key >> 8));
        }
        return buffered.size() >= 2;
    }));
    EXPECT_EQ(buffered, (std::vector<uint8_t>{0x4D, 0x2E}));
    EXPECT_EQ(flags(), KeyboardController::capsLockFlag);
    const uint8_t capsOff[] = {'c', 0};
    ASSERT_EQ(::send(client, capsOff, sizeof capsOff, 0), 2);
    // The packet is only handled while the machine idles, so the flag is waited for.
    EXPECT_TRUE(idleUntil([&] { return flags() == 0; }));
    ::close(client);
    // Others may still come, more than one at a time.
    const int second = pc::host::KeySocket::connect(dir);
    // The second client is still connected here, so this one does not depend on its leaving.
    const int third = pc::host::KeySocket::connect(dir);
    EXPECT_GE(second, 0);
    EXPECT_GE(third, 0);
    ::close(second);
    ::close(third);
}

} // namespace
