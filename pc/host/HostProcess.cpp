#include "pc/host/HostProcess.h"

#include "pc/Dos.h"
#include "pc/Machine.h"
#include "pc/Process.h"
#include "pc/host/HostBackend.h"
#include "pc/host/InheritedDescriptors.h"
#include "pc/host/ServiceManager.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pc::host {

using namespace dos;

namespace {

constexpr const char* statusVariable = "QUINT_EXEC_STATUS_FD";
constexpr char residentMark = 'R';

uint16_t dosError(int error) {
    switch (error) {
    case ENOENT:
        return errorFileNotFound;
    case ENOTDIR:
        return errorPathNotFound;
    case EACCES:
    case EPERM:
        return errorAccessDenied;
    case ENOMEM:
    case E2BIG:
        return errorNotEnoughMemory;
    default:
        return errorBadFormat;
    }
}

std::vector<std::string> childEnvironment(int statusFd) {
    std::vector<std::string> env;
    const std::string prefix = std::string(statusVariable) + "=";
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back(prefix + std::to_string(statusFd));
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) {
        p.push_back(s.data());
    }
    p.push_back(nullptr);
    return p;
}

uint16_t codeFromStatus(int status, int statusPipe) {
    char report[2] = {};
    if (::read(statusPipe, report, sizeof(report)) == 2 && report[0] == residentMark) {
        return static_cast<uint16_t>(residentTermination | static_cast<uint8_t>(report[1]));
    }
    if (WIFEXITED(status)) {
        return static_cast<uint16_t>(normalTermination | (WEXITSTATUS(status) & 0xFF));
    }
    return killedTermination;
}

pid_t waitFor(pid_t pid, int& status) {
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r;
}

// The report pipe the program that started this one passed on, or -1.
int inheritedStatusFd() {
    const char* value = std::getenv(statusVariable);
    const int fd = value ? std::atoi(value) : -1;
    ::unsetenv(statusVariable);
    return fd > 2 ? fd : -1;
}

void detachStandardStreams() {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= 2; ++fd) {
        ::dup2(null, fd);
    }
    if (null > 2) {
        ::close(null);
    }
}

// From here the program only serves its vectors and its interrupts.
void settle(HostBackend& backend) {
    // A caller that goes away while it is answered costs it only that output.
    ::signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] int rc = ::chdir("/"); // files are opened in each caller's directory
    backend.stopOnSignals();
}

[[noreturn]] void serveUntilStopped(HostBackend& backend, Machine& machine) {
    while (!backend.stopRequested()) {
        machine.idle();
    }
    dos::exit(0);
}

[[noreturn]] void serveInForeground(HostBackend& backend, Machine& machine) {
    backend.becomeResident();
    settle(backend);
    if (!notifyServiceManager("READY=1")) {
        const std::string line =
            std::string("cannot tell the service manager it is ready: ") + std::strerror(errno);
        backend.logEvent(line.c_str());
        dos::exit(residenceRefused);
    }
    serveUntilStopped(backend, machine);
}

} // namespace

Result HostProcess::execute(const char* path, std::span<const char* const> args) {
    int status[2];
    int failure[2];
    if (::pipe2(status, O_CLOEXEC | O_NONBLOCK) != 0) {
        return {false, errorNotEnoughMemory};
    }
    if (::pipe2(failure, O_CLOEXEC) != 0) {
        ::close(status[0]);
        ::close(status[1]);
        return {false, errorNotEnoughMemory};
    }
    std::vector<std::string> argStrings{path};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // The child's copy of the report end must survive exec, under a number it is told.
    const int childStatusFd = ::fcntl(status[1], F_DUPFD, 3);
    std::vector<std::string> env = childEnvironment(childStatusFd);
    std::vector<char*> argv = pointers(argStrings);
    std::vector<char*> envp = pointers(env);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(path, argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] ssize_t n = ::write(failure[1], &error, sizeof(error));
        ::_exit(127);
    }
    const int forkError = errno;
    ::close(childStatusFd);
    ::close(status[1]);
    ::close(failure[1]);
    int error = 0;
    const bool started =
        pid > 0 && ::read(failure[0], &error, sizeof(error)) != static_cast<ssize_t>(sizeof(error));
    ::close(failure[0]);
    int wstatus = 0;
    if (pid > 0) {
        waitFor(pid, wstatus);
    }
    if (!started) {
        ::close(status[0]);
        errno = pid > 0 ? error : forkError;
        return {false, dosError(errno)};
    }
    lastReturnCode_ = codeFromStatus(wstatus, status[0]);
    ::close(status[0]);
    return {true, 0};
}

const char* HostProcess::programPath() const {
    static const std::string path = [] {
        std::vector<char> buffer(4096);
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
    }();
    return path.c_str();
}

bool HostProcess::startedByProgram() const {
    return std::getenv(statusVariable) != nullptr;
}

void HostProcess::stayResident(HostBackend& backend, Machine& machine, uint8_t code) {
    // Its vectors are offered (or it ends here): a program loading after it finds them.
    backend.releaseLoadLock();
    if (!backend.exchange().allPublished() || !backend.running()) {
        dos::exit(residenceRefused); // the reason is logged already
    }
    if (foreground_ && !startedByProgram()) {
        serveInForeground(backend, machine);
    }
    const int statusFd = inheritedStatusFd();
    const pid_t session = ::fork();
    if (session > 0) {
        // The resident copy has its vectors (they were set before this call) and is detached
        // once its session leader is gone: only now may the starter hear that it stayed.
        int wstatus = 0;
        waitFor(session, wstatus);
        if (statusFd >= 0) {
            const char report[2] = {residentMark, static_cast<char>(code)};
            [[maybe_unused]] ssize_t n = ::write(statusFd, report, sizeof(report));
        }
        ::_exit(code);
    }
    ::setsid();
    // A second fork leaves the session without a leader, so opening a serial line can never
    // make it the resident's controlling terminal.
    if (::fork() != 0) {
        ::_exit(0);
    }
    if (statusFd >= 0) {
        ::close(statusFd);
    }
    // What the starter left open (a shell's descriptors, a pipe to a script) would stay open as
    // long as the resident runs.
    closeInheritedDescriptors(statusFd);
    backend.becomeResident();
    detachStandardStreams();
    settle(backend);
    serveUntilStopped(backend, machine);
}

} // namespace pc::host
