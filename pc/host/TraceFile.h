// The wire trace's file on the host. QVTRACE in the resident's environment names it; lines are
// appended, so one file can hold the traces of several runs. Only a regular file of the user's
// is written, never one reached through a link at its name. When the file cannot be opened or
// written (no permission, the disk full) the reason goes to the event log and the trace stops;
// the program runs on without it.
#pragma once

#include "pc/WireTrace.h"

#include <memory>
#include <string>
#include <string_view>

namespace pc {
class Machine;
}

namespace pc::host {

class TraceFile : public TraceSink {
public:
    // The file at `path`, opened for appending; null, with `error` saying why, when it cannot be.
    static std::unique_ptr<TraceFile> open(const std::string& path, std::string& error);

    // A descriptor open for writing, which the trace file owns from now on.
    TraceFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~TraceFile() override;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    bool write(std::string_view line) override;

private:
    int fd_;
    std::string path_;
};

// Starts the machine's wire trace into the file that QVTRACE names, if it names one. When the
// file cannot be used, says so in the event log (on standard error, before the program goes
// resident) and leaves the trace off.
void traceWireFromEnvironment(Machine& machine);

} // namespace pc::host
