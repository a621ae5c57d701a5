// What happened to the station, one line an event (a radio that stopped answering and when it
// came back, why a selection failed), for the operator to read later: the resident tuner prints
// nothing on its own. The machine keeps the latest lines; its backend passes each one on (the
// host backend to the log of the runtime directory).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pc {

class EventLog {
public:
    // The latest lines kept in memory, for the debug dump and for tests.
    static constexpr std::size_t keptLines = 64;

    void add(const char* line);
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

class Machine;

// One line to the current machine's log and on to its backend.
void logEvent(const char* line);
void logEvent(Machine& machine, const char* line);

} // namespace pc
