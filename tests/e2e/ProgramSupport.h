// What the end-to-end tests share: reading a file whole, waiting on a condition with a bounded
// time-out, and finding the residents a test started.
#pragma once

#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

inline bool ends(pid_t pid) {
    return eventually([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; });
}

} // namespace e2e
