/*
 * Recognizes the owner of a software interrupt by its signature, reads hexadecimal settings from
 * the environment and bounds velocities.
 */
#include "config/ResidentInterface.h"

#include "config/ConfigText.h"
#include "pc/Dos.h"
#include "pc/Interrupts.h"

#include <array>
#include <cmath>
#include <cstring>

bool isSatelliteVelocity(double v) {
    // The limit itself is refused: 1e-4 fails, while -0.00002 passes.
    return std::isfinite(v) && std::fabs(v) < velocityLimit;
}

uint16_t hexadecimalVariable(const char* name, uint16_t fallback) {
    // An empty variable is one that was set to nothing: as good as unset.
    const char* value = dos::environment(name);
    return value && *value ? config::hexadecimalWord(value) : fallback;
}

uint16_t hasSignature(uint8_t interruptNumber, uint16_t offset, const char* signature) {
    std::array<uint8_t, 32> bytes{};
    const std::size_t length = std::strlen(signature);
    // A signature longer than the 32-byte buffer counts as absent, which keeps the span within the
    // buffer.
    if (length > bytes.size()) {
        return 0;
    }
    const std::span<uint8_t> found(bytes.data(), length);
    dos::readVectorTarget(dos::getVector(interruptNumber), offset, found);
    return std::memcmp(found.data(), signature, length) == 0 ? 1 : 0;
}
