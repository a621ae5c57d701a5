/*
 * Logs "0" up to the limit itself, one line more than the log keeps, so "0" must go and "1"
 * becomes the oldest.
 */
#include "pc/EventLog.h"
#include "pc/Machine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EventLog, KeepsTheLatestLinesOfTheCurrentMachine) {
    pc::Machine m;
    pc::MachineScope scope(m);
    for (std::size_t i = 0; i <= pc::EventLog::keptLines; ++i) {
        pc::logEvent(std::to_string(i).c_str());
    }
    const auto& lines = m.eventLog().lines();
    ASSERT_EQ(lines.size(), pc::EventLog::keptLines);
    EXPECT_EQ(lines.front(), "1");
    EXPECT_EQ(lines.back(), std::to_string(pc::EventLog::keptLines));
}

} // namespace
