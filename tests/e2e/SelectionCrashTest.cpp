// quint mode killed outright at random moments: quint.sel must always hold the selection from
// before the command or the one after it, never a mixture, a truncation or nothing.
#include "ProgramSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e;

const std::string quint = std::string(QUINT_BIN_DIR) + "/quint";

// Several satellites, so that a rewrite carries lines before and after the one it changes.
constexpr const char* listed = "AO-07 A\r\nFO-29 \r\nRS-44 L\r\nSO-50 \r\n";
constexpr const char* rewritten = "AO-07 A\r\nFO-29 \r\nRS-44 U\r\nSO-50 \r\n";

// `quint mode RS-44 MODE` started in `dir`, its output dropped. Only calls that are safe
// between fork and exec in a process with threads.
pid_t startMode(const fs::path& dir, const char* modeName) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (::chdir(dir.c_str()) != 0 || null < 0 || ::dup2(null, 1) < 0) {
            ::_exit(127);
        }
        ::execl(quint.c_str(), "quint", "mode", "RS-44", modeName, nullptr);
        ::_exit(127);
    }
    return pid;
}

void removeLeftovers(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != "quint.sel") {
            fs::remove(entry.path());
        }
    }
}

// The longest of a few whole rewrites in `dir`, which ends with RS-44 on mode U.
std::chrono::microseconds slowestRewrite(const fs::path& dir) {
    std::chrono::microseconds whole{0};
    for (const char* modeName : {"U", "L", "U"}) {
        const auto begun = std::chrono::steady_clock::now();
        ends(startMode(dir, modeName), nullptr, programLimit);
        whole = std::max(whole, std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - begun));
    }
    return whole;
}

struct Trials {
    std::string failure; // empty while quint.sel was always the old or the new one
    bool keptOld = false;
};

// `count` rewrites in `dir`, each killed at a random moment up to twice `whole`.
Trials killRewrites(const fs::path& dir, uint32_t seed, int count,
                    std::chrono::microseconds whole) {
    Trials trials;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> moment(0, 2 * whole.count());
    for (int trial = 0; trial < count; ++trial) {
        const std::string before = readAll(dir / "quint.sel");
        const pid_t pid = startMode(dir, before == rewritten ? "L" : "U");
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string after = readAll(dir / "quint.sel");
        if (after != listed && after != rewritten) {
            trials.failure = "trial " + std::to_string(trial) + " in " + dir.filename().string() +
                             " left quint.sel as \"" + after + "\"";
            return trials;
        }
        trials.keptOld = trials.keptOld || after == before;
        removeLeftovers(dir);
    }
    return trials;
}

class SelectionCrash : public ProgramDirectories {};

// A thousand kills in all, shared by a few directories at once so that a slow (sanitized)
// build still finishes in time.
TEST_F(SelectionCrash, SelectionIsAlwaysTheOldOrTheNewOne) {
    constexpr int directories = 4;
    std::vector<fs::path> dirs;
    for (int d = 0; d < directories; ++d) {
        dirs.push_back(root / "work" / "d");
        dirs.back() += std::to_string(d);
        fs::create_directory(dirs.back());
        std::ofstream(dirs.back() / "quint.sel", std::ios::binary) << listed;
    }
    const std::chrono::microseconds whole = slowestRewrite(dirs.front());
    ASSERT_EQ(readAll(dirs.front() / "quint.sel"), rewritten);

    std::vector<Trials> results(directories);
    std::vector<std::thread> workers;
    for (int d = 0; d < directories; ++d) {
        workers.emplace_back([&, d] {
            results[d] = killRewrites(dirs[d], 20261222 + d, 1000 / directories, whole);
        });
    }
    bool keptOld = false;
    for (int d = 0; d < directories; ++d) {
        workers[d].join();
        EXPECT_EQ(results[d].failure, "");
        keptOld = keptOld || results[d].keptOld;
    }
    // Some kills came before the rename, or the moments missed the command.
    EXPECT_TRUE(keptOld);
}

} // namespace
