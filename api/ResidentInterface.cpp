#include "api/ResidentInterface.h"

#include "config/ConfigText.h"
#include "pc/Dos.h"

#include <cmath>

namespace api {

namespace {

uint16_t hexadecimalVariable(const char* name, uint16_t fallback) {
    // An empty variable is one that was set to nothing: as good as unset.
    const char* value = dos::environment(name);
    return value && *value ? config::hexadecimalWord(value) : fallback;
}

} // namespace

uint16_t apiInterruptNumber() {
    return hexadecimalVariable("QVRAD", defaultApiInterrupt);
}

uint16_t orbitInterruptNumber() {
    return hexadecimalVariable("QVORB", defaultOrbitInterrupt);
}

bool isSatelliteVelocity(double v) {
    return std::isfinite(v) && std::fabs(v) < velocityLimit;
}

} // namespace api
