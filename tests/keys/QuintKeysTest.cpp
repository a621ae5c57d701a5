// quintkeys in a pseudo-terminal, against a resident's keyboard in this test: what is typed
// reaches the keyboard controller and the BIOS as a keyboard's keys would.
#include "pc/BiosDataArea.h"
#include "pc/KeyboardController.h"
#include "pc/Machine.h"
#include "pc/host/HostBackend.h"
#include "pc/host/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class QuintKeysTest : public testing::Test {
protected:
    QuintKeysTest() {
        char pattern[] = "/tmp/quint-quintkeys-XXXXXX";
        EXPECT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        ::setenv("QUINT_RUNTIME_DIR", dir.c_str(), 1);
        ::unsetenv("QVKBD");
        EXPECT_TRUE(terminal.plug());
    }
    ~QuintKeysTest() override {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        scope.reset();
        machine.reset();
        std::filesystem::remove_all(dir);
    }

    void startResident() {
        machine = std::make_unique<pc::Machine>(std::make_unique<pc::host::HostBackend>(dir));
        scope = std::make_unique<pc::MachineScope>(*machine);
        // Taking the keyboard interrupt starts the keyboard input: quintkeys' socket.
        machine->setVector(pc::KeyboardController::biosVector, machine->getVector(0x09));
    }
    // quintkeys with the pseudo-terminal as its terminal.
    void startQuintKeys() {
        child = ::fork();
        if (child == 0) {
            ::setsid();
            const int fd = ::open(terminal.terminal().c_str(), O_RDWR);
            ::dup2(fd, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execl(QUINT_BIN_DIR "/quintkeys", "quintkeys", nullptr);
            ::_exit(127);
        }
    }
    // What quintkeys printed, waiting (generously) until `text` is among it.
    bool printed(const std::string& text) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (output.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
            if (machine) {
                machine->idle(); // the resident's side goes on: a tick at the latest
            } else {
                pc::host::waitReadable({terminal.fd()}, 100);
            }
            output += terminal.read();
        }
        return true;
    }
    int exitStatus() {
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                return -1;
            }
            ::usleep(10000);
        }
        child = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir;
    pc::host::PseudoTerminal terminal;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<pc::MachineScope> scope;
    pid_t child = 0;
    std::string output;
};

TEST_F(QuintKeysTest, TypedKeysReachTheResidentsKeyboard) {
    startResident();
    startQuintKeys();
    ASSERT_TRUE(printed("Caps Lock off"));
    terminal.write("\t");
    ASSERT_TRUE(printed("Caps Lock ON"));
    terminal.write("\x1b[1;5Cf");
    ASSERT_TRUE(printed("sent: mode letter"));
    EXPECT_NE(output.find("sent: Ctrl+Right"), std::string::npos);
    // quintkeys says "sent" as its packet leaves: the resident may take it a little later.
    std::vector<uint8_t> buffered;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (buffered.size() < 2 && std::chrono::steady_clock::now() < until) {
        for (int32_t key; (key = machine->bios().popKey()) >= 0;) {
            buffered.push_back(static_cast<uint8_t>(key >> 8));
        }
        if (buffered.size() < 2) {
            machine->idle();
        }
    }
    EXPECT_EQ(buffered, (std::vector<uint8_t>{0x4D, 0x21}));
    while (machine->bios().byte(pc::BiosDataArea::keyboardFlags) !=
               pc::KeyboardController::capsLockFlag &&
           std::chrono::steady_clock::now() < until) {
        machine->idle();
    }
    EXPECT_EQ(machine->bios().byte(pc::BiosDataArea::keyboardFlags),
              pc::KeyboardController::capsLockFlag); // Ctrl was let go again
    terminal.write("q");
    EXPECT_EQ(exitStatus(), 0);
}

TEST_F(QuintKeysTest, WithoutAResidentItSaysSoAndEnds) {
    startQuintKeys();
    ASSERT_TRUE(printed("quintkeys: no resident tuner takes keys at " + dir + "/keys"));
    EXPECT_EQ(exitStatus(), 1);
}

} // namespace
