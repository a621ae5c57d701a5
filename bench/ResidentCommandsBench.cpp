// The wall time of one quint command against a loaded tuner, from the start of the quint process
// to its end: `quint check` and `quint tune 1e-5`, 200 runs each, with the median reported. The
// tuner holds a satellite on null radios, so a velocity starts a whole update.
#include <benchmark/benchmark.h>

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
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int runs = 200;

// Runs quint with its output thrown away; false when it did not end with status 0.
bool runQuint(std::vector<std::string> arguments) {
    static const std::string quint = std::string(QUINT_BIN_DIR) + "/quint";
    arguments.insert(arguments.begin(), quint);
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, quint.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void command(benchmark::State& state, std::vector<std::string> arguments) {
    for (auto _ : state) {
        if (!runQuint(arguments)) {
            state.SkipWithError("quint failed");
            return;
        }
    }
}

// The resident tuner, adopted by this process (a subreaper) once it has detached.
void stopAdoptedResidents() {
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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    char pattern[] = "/tmp/quint-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        return 1;
    }
    const fs::path root = pattern;
    fs::create_directory(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    ::setenv("QUINT_RUNTIME_DIR", (root / "run").c_str(), 1);
    ::setenv("QVORB", "0", 1);
    ::unsetenv("QVRAD");
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::ofstream(root / "quint.cfg")
        << "satellite AO-91\nuplink 435.250 fm\ndownlink 145.960 fm\n";
    if (::chdir(root.c_str()) != 0 || !runQuint({"load"}) || !runQuint({"select", "AO-91"})) {
        return 1;
    }
    for (const auto& [name, arguments] :
         {std::pair{"quint check", std::vector<std::string>{"check"}},
          std::pair{"quint tune 1e-5", std::vector<std::string>{"tune", "1e-5"}}}) {
        benchmark::RegisterBenchmark(name, command, arguments)
            ->Iterations(1)
            ->Repetitions(runs)
            ->ReportAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopAdoptedResidents();
    fs::remove_all(root);
}
