// Where a host program's event lines go. In the foreground they go to its standard error, after
// its name. A resident has no terminal: it appends them to <program>.log in the runtime
// directory, and hands them to syslog as well when it was started without a terminal, so that
// a station run from a service is heard where such services are.
#pragma once

#include <string>

namespace pc::host {

class HostEventLog {
public:
    HostEventLog() = default;
    ~HostEventLog();
    HostEventLog(const HostEventLog&) = delete;
    HostEventLog& operator=(const HostEventLog&) = delete;

    // The runtime directory; empty when there is none to write in.
    void setDirectory(std::string directory) { directory_ = std::move(directory); }
    // From here on the lines go to the log file (call it before the terminal is let go).
    void becomeResident();
    void write(const char* line);

private:
    void openFile();

    std::string directory_;
    bool resident_ = false;
    bool toSyslog_ = false;
    int fd_ = -1;
};

// The program's own name, as its messages begin.
const char* programName();

} // namespace pc::host
