/*
 * Keeps the latest event lines in memory, dropping the oldest at the limit; logEvent also hands
 * each line to the machine's backend.
 */
#include "pc/EventLog.h"

#include "pc/Machine.h"

namespace pc {

void EventLog::add(const char* line) {
    if (lines_.size() == keptLines) {
        lines_.erase(lines_.begin());
    }
    lines_.emplace_back(line);
}

void logEvent(const char* line) {
    logEvent(machine(), line);
}

void logEvent(Machine& machine, const char* line) {
    machine.eventLog().add(line);
    machine.backend().logEvent(line);
}

} // namespace pc
