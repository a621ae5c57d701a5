#include "api/ResidentInterface.h"

#include "pc/Dos.h"

#include <cmath>
#include <cstdlib>

namespace api {

namespace {

// Blanks, a sign and a 0x prefix are taken as strtoul takes them; the number wraps to 16 bits.
uint16_t hexadecimalVariable(const char* name, uint16_t fallback) {
    // An empty variable is one that was set to nothing: as good as unset.
    const char* value = dos::environment(name);
    return value && *value ? static_cast<uint16_t>(std::strtoul(value, nullptr, 16)) : fallback;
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
