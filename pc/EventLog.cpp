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
    Machine& m = machine();
    m.eventLog().add(line);
    m.backend().logEvent(line);
}

} // namespace pc
