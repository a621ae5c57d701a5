// Callers that go away, stop reading or never speak: the resident tuner goes on serving the
// others and ticking whatever one caller does.
#include "ProgramSupport.h"
#include "api/EntryRecord.h"
#include "api/ResidentInterface.h"
#include "pc/Interrupts.h"
#include "pc/Machine.h"
#include "pc/host/HostBackend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace e2e;

const std::string bin = QUINT_BIN_DIR;

class HostileCallers : public ProgramDirectories {
protected:
    void SetUp() override {
        ProgramDirectories::SetUp();
        writeConfig("satellite AO-91\nuplink 435.250 fm\ndownlink 145.960 fm\n");
        ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
        ASSERT_EQ(quint("select AO-91"), "Satellite Set to AO-91\n");
        tuner = adoptedChildren("quinttsr");
        ASSERT_EQ(tuner.size(), 1u);
    }
    std::string quint(const std::string& arguments) {
        return runIn(root / "work", bin + "/quint", arguments, "QVORB=0").out;
    }
    // quint with its standard output on `fd`: its exit status, or -1 when it did not end in
    // time (it is killed then).
    int quintWritingTo(int fd, const char* command) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(fd, STDOUT_FILENO);
            if (::chdir((root / "work").c_str()) != 0) {
                ::_exit(126);
            }
            ::execl((bin + "/quint").c_str(), "quint", command, nullptr);
            ::_exit(127);
        }
        int status = -1;
        if (!eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; })) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Bounded, so that a tuner held by the caller before fails the test rather than hangs it.
    void expectTunerStillServes() {
        const fs::path out = root / "check.out";
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_EQ(quintWritingTo(fd, "check"), 0);
        ::close(fd);
        EXPECT_EQ(readAll(out), "Tuning enabled\n");
        EXPECT_EQ(adoptedChildren("quinttsr"), tuner);
    }

    std::vector<pid_t> tuner;
};

TEST_F(HostileCallers, ConsoleClosedBeforeTheDumpOnlyLosesTheDump) {
    // quint debug | true, with true already gone: the dump meets a pipe nobody reads.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::close(pipeFds[0]);
    EXPECT_EQ(quintWritingTo(pipeFds[1], "debug"), 0);
    ::close(pipeFds[1]);
    expectTunerStillServes();
}

TEST_F(HostileCallers, ConsoleThatTakesNothingDoesNotHoldTheTuner) {
    const struct {
        const char* what;
        bool terminal;
    } cases[] = {{"full pipe", false}, {"terminal stopped with Ctrl-S", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int console = -1;
        int other = -1;
        if (c.terminal) {
            other = ::posix_openpt(O_RDWR | O_NOCTTY);
            ASSERT_GE(other, 0);
            ASSERT_EQ(::grantpt(other), 0);
            ASSERT_EQ(::unlockpt(other), 0);
            console = ::open(::ptsname(other), O_RDWR | O_NOCTTY);
            ASSERT_GE(console, 0);
            ASSERT_EQ(::tcflow(console, TCOOFF), 0);
        } else {
            int pipeFds[2];
            ASSERT_EQ(::pipe(pipeFds), 0);
            other = pipeFds[0];
            console = pipeFds[1];
            ::fcntl(console, F_SETFL, O_NONBLOCK);
            const char fill[512] = {};
            while (::write(console, fill, sizeof(fill)) > 0) {
            }
            ::fcntl(console, F_SETFL, 0); // the caller's console blocks as usual
        }
        EXPECT_EQ(quintWritingTo(console, "debug"), 0);
        expectTunerStillServes();
        ::close(console);
        ::close(other);
    }
}

// The tuner's ticks wait while it serves a call, so a dump the console cannot take is dropped
// there and then: the call ends though nobody reads, and the console gets none of it later.
TEST_F(HostileCallers, DumpThatMeetsAFullConsoleIsDroppedAtOnce) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
    const char fill[512] = {};
    while (::write(pipeFds[1], fill, sizeof(fill)) > 0) {
    }
    ::fcntl(pipeFds[1], F_SETFL, 0);
    // Nobody reads until the calls are over: a tuner that waited for room would never answer.
    for (int call = 0; call < 5; ++call) {
        EXPECT_EQ(quintWritingTo(pipeFds[1], "debug"), 0);
    }
    ::close(pipeFds[1]);
    std::string drained;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0;) {
        drained.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    EXPECT_EQ(drained.find("Software Version"), std::string::npos);
    EXPECT_EQ(drained.find_first_not_of('\0'), std::string::npos);
    expectTunerStillServes();
}

// A connection that says nothing costs the tuner nothing: a check made while 500 of them are
// held is answered (the call gives up on its own after its time-out), and before they are dropped
// for their silence, which a tuner that waited on them would have had to do first.
TEST_F(HostileCallers, CheckIsAnsweredWhileSilentClientsHoldTheirConnections) {
    const std::vector<int> silent = silentClients(root / "run", 0x64, 500);
    EXPECT_EQ(silent.size(), 500u);
    // What quint check asks, from a program of this test: the presence test, the status.
    pc::Machine caller(std::make_unique<pc::host::HostBackend>((root / "run").string()));
    pc::MachineScope scope(caller);
    EXPECT_EQ(api::hasSignature(0x64, api::signatureOffset, api::apiSignature), 1);
    pc::Registers regs;
    regs.setAh(api::statusFunction);
    EXPECT_TRUE(dos::callInterrupt(0x64, regs));
    EXPECT_EQ(regs.ax, 1);
    EXPECT_LT(droppedBy(silent), static_cast<int>(silent.size())) << "silent clients still held";
    expectTunerStillServes();
    for (int fd : silent) {
        ::close(fd);
    }
}

} // namespace
