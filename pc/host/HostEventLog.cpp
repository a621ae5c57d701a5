/*
 * Sends each event line to standard error until becomeResident, and from then on to a log file,
 * with syslog beside it when standard error was no terminal at that moment. The log file is opened
 * by the first resident line and stays open until destruction.
 */
#include "pc/host/HostEventLog.h"

#include "pc/host/HostFiles.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace pc::host {

// The pointer stays valid for the whole run, which openlog relies on: it keeps the pointer, not a
// copy.
const char* programName() {
    return program_invocation_short_name;
}

HostEventLog::~HostEventLog() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (toSyslog_) {
        ::closelog();
    }
}

void HostEventLog::becomeResident() {
    resident_ = true;
    toSyslog_ = ::isatty(STDERR_FILENO) == 0;
    if (toSyslog_) {
        ::openlog(programName(), LOG_PID, LOG_DAEMON);
    }
}

// Only a regular file of the private directory is appended to, never one behind a link.
void HostEventLog::openFile() {
    if (directory_.empty()) {
        return;
    }
    const std::string path = directory_ + "/" + programName() + ".log";
    // O_NONBLOCK keeps a FIFO of that name from holding up the open until a reader comes.
    const int fd = ::open(
        path.c_str(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return;
    }
    // A failed open leaves -1 here, so the next line tries again.
    fd_ = fd;
}

void HostEventLog::write(const char* line) {
    if (!resident_) {
        std::string text = std::string(programName()) + ": " + line + "\n";
        writeAll(STDERR_FILENO, text.data(), text.size());
        return;
    }
    if (toSyslog_) {
        ::syslog(LOG_NOTICE, "%s", line);
    }
    if (fd_ < 0) {
        openFile(); // made with the first line, so a quiet resident leaves nothing behind
    }
    if (fd_ < 0) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
    char head[96];
    std::snprintf(head, sizeof(head), "%s %s[%ld]: ", stamp, programName(),
                  static_cast<long>(::getpid()));
    // Built as one buffer, so that with O_APPEND a line normally lands whole among those of other
    // processes.
    const std::string text = std::string(head) + line + "\n";
    writeAll(fd_, text.data(), text.size());
}

} // namespace pc::host
