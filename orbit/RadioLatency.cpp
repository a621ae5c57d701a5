#include "orbit/RadioLatency.h"

#include "pc/Dos.h"
#include "pc/Machine.h"

#include <cstring>

namespace orbit {

uint16_t latencyTicks(uint16_t radioType, std::span<const RadioLatency> table) {
    for (const RadioLatency& entry : table) {
        if (entry.type == radioType) {
            return entry.ticks;
        }
    }
    return 0;
}

std::span<const RadioLatency> stationLatencies() {
    const char* fast = dos::environment("QVFAST");
    if (fast != nullptr && std::strcmp(fast, "1") == 0) {
        return fastLineLatencies;
    }
    return radioLatencies;
}

double leadSeconds(const ModeConfig& mode, std::span<const RadioLatency> table) {
    const uint16_t type = mode.rx.type != radioNull ? mode.rx.type : mode.tx.type;
    return latencyTicks(type, table) * static_cast<double>(pc::Machine::tickPeriod) /
           static_cast<double>(pc::pitHz);
}

} // namespace orbit
