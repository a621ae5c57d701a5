// The residents as a service manager runs them: `quinttsr --foreground` and `orbitdrv resident
// --foreground` stay the process that was started, say "READY=1" on $NOTIFY_SOCKET once their
// vector is offered, and end on SIGTERM with their vector given back.
#include "ProgramSupport.h"
#include "ServiceManagerSocket.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e;

const std::string bin = QUINT_BIN_DIR;

class ForegroundResident : public ProgramDirectories {
protected:
    void SetUp() override {
        ProgramDirectories::SetUp();
        // Bound before a program starts, so that its READY=1 finds a receiver; the path needs
        // root, hence the base class's SetUp first.
        manager = std::make_unique<ServiceManagerSocket>(notifySocket());
        ASSERT_TRUE(manager->bound());
    }
    std::string notifySocket() const { return (root / "notify").string(); }

    // Starts `program` with `arguments` in the working directory, as a service manager whose
    // socket is `notify` would, with extra environment (NAME=value).
    pid_t start(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment, const std::string& notify) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Truncated at each start, so err holds the output of the latest program only. The
            // child leaves through _exit on failure, so it cannot return into the test run; status
            // 127 then marks a program that could not be started.
            const int err = ::open((root / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err < 0 || ::chdir((root / "work").c_str()) != 0) {
                ::_exit(127);
            }
            ::dup2(err, 2);
            ::setenv("NOTIFY_SOCKET", notify.c_str(), 1);
            // putenv keeps the pointer rather than a copy; the strings live on in the child until
            // execv replaces it.
            for (const std::string& e : environment) {
                ::putenv(const_cast<char*>(e.c_str()));
            }
            // The program sees its bare name as argv[0], though it is run by its full path. The
            // list must end in a null pointer.
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : arguments) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            ::execv((bin + "/" + program).c_str(), argv.data());
            ::_exit(127);
        }
        return pid;
    }
    bool offers(uint8_t vector) const {
        char link[8];
        std::snprintf(link, sizeof(link), "int%02X", vector);
        // Looks at the link itself, so one whose target is gone still counts as offered. Vector
        // 0x64 gives int64.
        return fs::is_symlink(root / "run" / link);
    }
    // The exit status of `pid` once it ends within five seconds; -1 when it does not.
    static int exitStatus(pid_t pid) {
        int status = 0;
        // waitpid returns 0 while the process runs and its pid once it has ended, which also reaps
        // it; a second call for the same pid would therefore yield -1. So does a process killed by
        // a signal.
        const bool ended = eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::unique_ptr<ServiceManagerSocket> manager;
};

TEST_F(ForegroundResident, ServesAsTheStartedProcessFromReadinessToSigterm) {
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        uint8_t vector;
    };
    // QVORB=0 lets quinttsr load without an orbit driver at INT 63h, so each row can run alone.
    const Case cases[] = {
        {"quinttsr", {"--foreground"}, {"QVORB=0"}, 0x64},
        {"orbitdrv", {"resident", "--foreground"}, {}, 0x63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const pid_t pid = start(c.program, c.arguments, c.environment, notifySocket());
        ASSERT_EQ(manager->received(), "READY=1") << readAll(root / "err");
        EXPECT_TRUE(offers(c.vector)) << "ready only once its vector is offered";
        // 0 means the child is still running: it has not handed its work to a forked copy and
        // exited.
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the started process stays";
        EXPECT_EQ(adoptedChildren(c.program), std::vector<pid_t>{pid}) << "and is the only one";
        ::kill(pid, SIGTERM);
        // Status 0 proves that SIGTERM was handled; a process killed by it would give -1.
        EXPECT_EQ(exitStatus(pid), 0);
        EXPECT_FALSE(offers(c.vector));
        EXPECT_EQ(readAll(root / "err"), "");
    }
}

TEST_F(ForegroundResident, ATunerThatCannotLoadIsNeverReady) {
    // Neither QVORB=0 nor a running orbitdrv here, so loading has to fail.
    const pid_t pid = start("quinttsr", {"--foreground"}, {}, notifySocket());
    EXPECT_EQ(exitStatus(pid), 2);
    EXPECT_EQ(readAll(root / "err"), "quinttsr: no orbit driver at INT 63h (QVORB=0 for none)\n");
    // The process has already ended, so a READY=1 from it would be waiting in the socket by now.
    EXPECT_EQ(manager->received(0), "");
}

TEST_F(ForegroundResident, AManagerThatCannotBeToldEndsTheResident) {
    // No socket exists at this path, hence "No such file or directory". The resident must give its
    // vector back before it ends with 3, and the reason goes to its log.
    const pid_t pid = start("quinttsr", {"--foreground"}, {"QVORB=0"}, (root / "nobody").string());
    EXPECT_EQ(exitStatus(pid), 3);
    EXPECT_FALSE(offers(0x64));
    EXPECT_NE(readAll(root / "run" / "quinttsr.log")
                  .find("cannot tell the service manager it is ready: No such file or directory"),
              std::string::npos);
}

} // namespace
