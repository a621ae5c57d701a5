// What the end-to-end tests share: reading a file whole, waiting on a condition with a bounded
// time-out, finding the residents a test started, and a runtime and working directory per test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for a condition with a bounded time-out.
template <typename F>
bool eventually(F condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The residents this test started: detached from their starters, they are adopted by this
// process (a subreaper), so they are its children now.
inline std::vector<pid_t> adoptedChildren(const std::string& program) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return found;
    }
    const std::string self = std::to_string(::getpid());
    while (dirent* entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string stat = readAll("/proc/" + pid + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(close + 2));
        std::string state, parent;
        rest >> state >> parent;
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/" + pid + "/exe", ec);
        if (parent == self && !ec && (program.empty() || exe.filename() == program)) {
            found.push_back(static_cast<pid_t>(std::stoi(pid)));
        }
    }
    ::closedir(proc);
    return found;
}

inline bool ends(pid_t pid, int* status = nullptr,
                 std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    return eventually([&] { return ::waitpid(pid, status, WNOHANG) == pid; }, limit);
}

// Ends a child: asked with SIGTERM, then killed when it does not end in time (even a stopped
// one ends on SIGKILL); it is reaped either way.
inline void endChild(pid_t pid) {
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    if (!ends(pid)) {
        ::kill(pid, SIGKILL);
        ends(pid);
    }
}

// Long enough for any command of the station; a program that takes longer is hung.
constexpr std::chrono::seconds programLimit{60};

// A shell command started in a process group of its own, not waited for.
inline pid_t startCommand(const std::string& command) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        ::_exit(127);
    }
    return pid;
}

// The exit status of a command `startCommand` started, or -1 when it was killed by a signal or,
// hung past `limit`, killed here (the test then fails, naming the command).
inline int finishCommand(pid_t pid, const std::string& command,
                         std::chrono::milliseconds limit = programLimit) {
    int status = 0;
    if (pid < 0 || !ends(pid, &status, limit)) {
        ADD_FAILURE() << "did not end within " << limit.count() << " ms: " << command;
        if (pid > 0) {
            ::kill(-pid, SIGKILL);
            ends(pid);
        }
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int runCommand(const std::string& command, std::chrono::milliseconds limit = programLimit) {
    return finishCommand(startCommand(command), command, limit);
}

struct ProgramRun {
    int status; // the exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

// Runs a program in `directory` with extra environment (NAME=value ...), its standard output
// and error captured in files beside it.
inline ProgramRun runIn(const fs::path& directory, const std::string& program,
                        const std::string& arguments, const std::string& environment = "") {
    const fs::path out = directory.parent_path() / "out", err = directory.parent_path() / "err";
    const std::string command = "cd '" + directory.string() + "' && " + environment + " '" +
                                program + "' " + arguments + " >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    const int status = runCommand(command);
    return {status, readAll(out), readAll(err)};
}

// Connections to the socket of vector `n` in `runtime` that never say a word: as many of `count`
// as could connect within a few seconds (an owner that took them one at a time would be slow).
inline std::vector<int> silentClients(const fs::path& runtime, uint8_t n, int count) {
    char link[8];
    std::snprintf(link, sizeof(link), "int%02X", n);
    std::error_code ec;
    const fs::path socketPath = runtime / fs::read_symlink(runtime / link, ec);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", socketPath.c_str());
    std::vector<int> clients;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (static_cast<int>(clients.size()) < count && !ec &&
           std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            clients.push_back(fd);
            continue;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the backlog is full
    }
    return clients;
}

// How many of `clients` the owner has closed.
inline int droppedBy(const std::vector<int>& clients) {
    int dropped = 0;
    for (const int fd : clients) {
        char byte = 0;
        dropped += ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0 ? 1 : 0;
    }
    return dropped;
}

// A test with a runtime directory (root/run) and a working directory (root/work) of its own,
// with no interrupt numbers set; every resident it started is stopped at its end.
class ProgramDirectories : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quint-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directory(root / "run");
        fs::permissions(root / "run", fs::perms::owner_all); // the runtime directory is private
        fs::create_directory(root / "work");
        ::setenv("QUINT_RUNTIME_DIR", (root / "run").c_str(), 1);
        ::unsetenv("QVRAD");
        ::unsetenv("QVORB");
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    void TearDown() override {
        stopChildren("");
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Stops the children of `program` ("" for all) this test started or adopted.
    static void stopChildren(const std::string& program) {
        for (pid_t pid : adoptedChildren(program)) {
            endChild(pid);
        }
    }
    void writeConfig(const std::string& text) {
        std::ofstream(root / "work" / "quint.cfg") << text;
    }

    fs::path root;
};

} // namespace e2e
