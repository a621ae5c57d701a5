// What the benchmarks that run the programs themselves share: a scratch station directory, the
// programs of the build started with their standard streams set, the tuner loaded there with a
// satellite selected, and every child stopped and the directory removed at the end.
#pragma once

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

// A directory in /tmp with a private runtime directory (run) in it, made the programs' own; no
// orbit driver, the default interrupt. This process adopts the residents they start. Empty when
// it cannot be made.
inline std::filesystem::path stationDirectory() {
    char pattern[] = "/tmp/quint-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        return {};
    }
    const std::filesystem::path root = pattern;
    std::filesystem::create_directory(root / "run");
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    ::setenv("QUINT_RUNTIME_DIR", (root / "run").c_str(), 1);
    ::setenv("QVORB", "0", 1);
    ::unsetenv("QVRAD");
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    return root;
}

// A program of the build with its standard input and output on `in` and `out` (-1: /dev/null).
inline pid_t spawn(const std::string& program, std::vector<std::string> arguments, int in = -1,
                   int out = -1) {
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0) {
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (out >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    const std::string path = std::string(QUINT_BIN_DIR) + "/" + program;
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// quint with `arguments`, its output on `out`; false when it did not end with status 0.
inline bool runQuint(std::vector<std::string> arguments, int out = -1) {
    const pid_t pid = spawn("quint", std::move(arguments), -1, out);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The tuner loaded in the station directory `root`, with `config` as its quint.cfg, and
// `satellite` selected; false when a step failed.
inline bool loadTuner(const std::filesystem::path& root, const std::string& config,
                      const std::string& satellite) {
    std::ofstream(root / "quint.cfg") << config;
    return ::chdir(root.c_str()) == 0 && runQuint({"load"}) && runQuint({"select", satellite});
}

// Every program this process started or adopted, asked to stop and waited for.
inline void stopChildren() {
    DIR* proc = ::opendir("/proc");
    const std::string self = std::to_string(::getpid());
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string pid, name, state, parent;
        if (stat >> pid >> name >> state >> parent && parent == self) {
            const pid_t child = static_cast<pid_t>(std::stoi(pid));
            ::kill(child, SIGTERM);
            ::waitpid(child, nullptr, 0);
        }
    }
    if (proc) {
        ::closedir(proc);
    }
}

// The programs of the station directory `root` stopped, and the directory gone.
inline void closeStation(const std::filesystem::path& root) {
    stopChildren();
    std::filesystem::remove_all(root);
}

} // namespace bench
