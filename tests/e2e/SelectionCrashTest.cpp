// quint mode killed outright at random moments: quint.sel must always hold the selection from
// before the command or the one after it, never a mixture, a truncation or nothing.
#include "ProgramSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace e2e;

const std::string quint = std::string(QUINT_BIN_DIR) + "/quint";

// Several satellites, so that a rewrite carries lines before and after the one it changes.
constexpr const char* listed = "AO-07 A\r\nFO-29 \r\nRS-44 L\r\nSO-50 \r\n";
constexpr const char* rewritten = "AO-07 A\r\nFO-29 \r\nRS-44 U\r\nSO-50 \r\n";

class SelectionCrash : public ProgramDirectories {
protected:
    fs::path work() const { return root / "work"; }

    pid_t startMode(const char* modeName) const {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(work().c_str()) != 0) {
                ::_exit(127);
            }
            std::freopen("/dev/null", "w", stdout);
            ::execl(quint.c_str(), "quint", "mode", "RS-44", modeName, nullptr);
            ::_exit(127);
        }
        return pid;
    }

    void removeLeftovers() const {
        for (const auto& entry : fs::directory_iterator(work())) {
            if (entry.path().filename() != "quint.sel") {
                fs::remove(entry.path());
            }
        }
    }
};

TEST_F(SelectionCrash, SelectionIsAlwaysTheOldOrTheNewOne) {
    std::ofstream(work() / "quint.sel", std::ios::binary) << listed;
    // How long a whole rewrite takes here at its slowest, so that the kills spread over all of
    // it however loaded the machine is.
    std::chrono::microseconds whole{0};
    for (const char* modeName : {"U", "L", "U"}) {
        const auto begun = std::chrono::steady_clock::now();
        int status = 0;
        ASSERT_GT(::waitpid(startMode(modeName), &status, 0), 0);
        whole = std::max(whole, std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - begun));
    }
    ASSERT_EQ(readAll(work() / "quint.sel"), rewritten);

    std::mt19937 random(20261222);
    std::uniform_int_distribution<int64_t> moment(0, 2 * whole.count());
    bool keptOld = false;
    for (int trial = 0; trial < 1000; ++trial) {
        const std::string before = readAll(work() / "quint.sel");
        const bool toListed = before == rewritten;
        const pid_t pid = startMode(toListed ? "L" : "U");
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::string after = readAll(work() / "quint.sel");
        ASSERT_TRUE(after == listed || after == rewritten)
            << "trial " << trial << " left quint.sel as \"" << after << "\"";
        keptOld = keptOld || after == before;
        removeLeftovers();
    }
    // Some kills came before the rename, or the moments missed the command.
    EXPECT_TRUE(keptOld);
}

} // namespace
