// Which device a COM line opens: terminals only, and after a pseudo-terminal named by number has
// gone, never another program's terminal at that number.
#include "pc/host/TtyDevice.h"
#include "pc/host/PseudoTerminal.h"
#include "tests/e2e/ProgramSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pc::host::PseudoTerminal;
using pc::host::TtyDevice;

class TtyDevices : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quint-tty-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Whether a line named `name` gets a device; the descriptor is closed again.
    static bool opens(TtyDevice& device) {
        const int fd = device.open();
        if (fd >= 0) {
            ::close(fd);
        }
        return fd >= 0;
    }
    static bool opens(const std::string& name) {
        TtyDevice device(name);
        return opens(device);
    }

    fs::path root;
};

TEST_F(TtyDevices, OnlyATerminalIsOpenedAndNothingElseIsWritten) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.plug());
    std::ofstream(root / "file") << "keep";
    fs::create_directory(root / "directory");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    fs::create_symlink(root / "file", root / "to-file");
    fs::create_symlink(terminal.name(), root / "to-terminal");
    fs::create_symlink(root / "to-terminal", root / "to-link");
    struct Case {
        std::string name;
        bool opens;
    } cases[] = {
        {terminal.name(), true},
        {(root / "to-terminal").string(), true},
        {(root / "to-link").string(), true},
        {(root / "missing").string(), false},
        {(root / "file").string(), false},
        {(root / "to-file").string(), false},
        {(root / "directory").string(), false},
        {(root / "fifo").string(), false},
        {"/dev/null", false}, // a device, but no terminal
        {"/dev/zero", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opens(c.name), c.opens) << c.name;
    }
    std::ifstream in(root / "file");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
}

// The file system dates a device file to the tick; a terminal made at a later tick is another.
bool laterTickThan(const std::string& device) {
    struct stat status {};
    if (::stat(device.c_str(), &status) != 0) {
        return false;
    }
    return e2e::eventually([&] {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now.tv_sec > status.st_ctim.tv_sec ||
               (now.tv_sec == status.st_ctim.tv_sec && now.tv_nsec > status.st_ctim.tv_nsec);
    });
}

TEST_F(TtyDevices, PseudoTerminalNamedByNumberIsOnlyEverTheFirstOne) {
    auto terminal = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(terminal->plug());
    const std::string number = terminal->name();
    TtyDevice device(number);
    ASSERT_TRUE(opens(device));
    EXPECT_TRUE(opens(device)); // the same terminal, closed and opened again
    ASSERT_TRUE(laterTickThan(number));

    terminal->unplug();
    // Another program's terminals, one of which may well get the number that came free.
    std::vector<std::unique_ptr<PseudoTerminal>> others;
    bool reused = false;
    for (int i = 0; i < 16 && !reused; ++i) {
        others.push_back(std::make_unique<PseudoTerminal>());
        ASSERT_TRUE(others.back()->plug());
        reused = others.back()->name() == number;
    }
    EXPECT_FALSE(opens(device));
    if (!reused) {
        GTEST_SKIP() << number << " was not given out again";
    }
    EXPECT_TRUE(opens(number)); // a line named so from the start takes it
}

TEST_F(TtyDevices, LostPseudoTerminalNamedByNumberIsNotOpenedAgain) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.plug());
    TtyDevice device(terminal.name());
    ASSERT_TRUE(opens(device));
    device.lost();
    EXPECT_FALSE(opens(device));

    // A link or a port of the machine is looked for again after a loss.
    const std::string link = (root / "radio").string();
    fs::create_symlink(terminal.name(), link);
    TtyDevice linked(link);
    ASSERT_TRUE(opens(linked));
    linked.lost();
    EXPECT_TRUE(opens(linked));
}

TEST_F(TtyDevices, LinkIsFollowedAfreshToTheDeviceItNamesNow) {
    const std::string link = (root / "radio").string();
    PseudoTerminal terminal(link);
    ASSERT_TRUE(terminal.plug());
    TtyDevice device(link);
    ASSERT_TRUE(opens(device));
    terminal.unplug();
    EXPECT_FALSE(opens(device));
    ASSERT_TRUE(terminal.plug());
    EXPECT_TRUE(opens(device));
}

// Only a device another program has is said to be held; one that is merely gone is not.
TEST_F(TtyDevices, HeldOnlyWhileAnotherProgramHasTheDevice) {
    const std::string link = (root / "radio").string();
    PseudoTerminal terminal(link);
    ASSERT_TRUE(terminal.plug());
    TtyDevice holder(link);
    const int held = holder.open();
    ASSERT_GE(held, 0);
    TtyDevice device(link);
    EXPECT_LT(device.open(), 0);
    EXPECT_TRUE(device.heldElsewhere());
    TtyDevice::close(held);
    terminal.unplug();
    EXPECT_LT(device.open(), 0);
    EXPECT_FALSE(device.heldElsewhere());
    ASSERT_TRUE(terminal.plug());
    EXPECT_TRUE(opens(device));
    EXPECT_FALSE(device.heldElsewhere());
}

} // namespace
