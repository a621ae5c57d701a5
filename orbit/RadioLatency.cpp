#include "orbit/RadioLatency.h"

#include "pc/Dos.h"
#include "pc/Machine.h"

#include <cstring>

namespace orbit {

uint16_t latencyTicks(const RadioConfig& radio, std::span<const RadioLatency> table) {
    for (const RadioLatency& entry : table) {
        if (entry.type == radio.type) {
            return radio.xcvr != 0 ? entry.transceiverTicks : entry.aloneTicks;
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
    const RadioConfig& radio = mode.rx.type != radioNull ? mode.rx : mode.tx;
    const double updateTicks = latencyTicks(radio, table);
    // The dial moves as an update ends and holds until the next one ends.
    const double leadTicks = updateTicks + updateTicks / 2.0;
    return leadTicks * static_cast<double>(pc::Machine::tickPeriod) /
           static_cast<double>(pc::pitHz);
}

} // namespace orbit
