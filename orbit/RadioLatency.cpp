/*
 * Turns measured update times into the lead for a section's radio: stationLatencies picks the
 * table, updateTiming the row and column, and leadSeconds does the arithmetic.
 */
#include "orbit/RadioLatency.h"

#include "pc/Dos.h"
#include "pc/Machine.h"

#include <cstring>

namespace orbit {

// The first row with the radio's type decides. Zeros for an unlisted type make its lead 0.
UpdateTiming updateTiming(const RadioConfig& radio, std::span<const RadioLatency> table) {
    for (const RadioLatency& entry : table) {
        if (entry.type == radio.type) {
            return radio.xcvr != 0 ? entry.transceiver : entry.alone;
        }
    }
    return {0, 0};
}

std::span<const RadioLatency> stationLatencies() {
    const char* fast = dos::environment("QVFAST");
    // Only the exact text "1" selects the fast table; an unset variable or another value keeps the
    // ordinary one.
    if (fast != nullptr && std::strcmp(fast, "1") == 0) {
        return fastLineLatencies;
    }
    return radioLatencies;
}

double leadSeconds(const ModeConfig& mode, std::span<const RadioLatency> table) {
    const RadioConfig& radio = mode.rx.type != radioNull ? mode.rx : mode.tx;
    const UpdateTiming update = updateTiming(radio, table);
    // The dial holds from its move until the next update moves it, one update later.
    const double leadTicks = update.dialTicks + update.updateTicks / 2.0;
    // Ticks times the timer counts per tick, divided by the counts per second, give seconds. A
    // radioKenwood alone in the ordinary table has 5 + 4 / 2 = 7 ticks of lead.
    return leadTicks * static_cast<double>(pc::Machine::tickPeriod) /
           static_cast<double>(pc::pitHz);
}

} // namespace orbit
