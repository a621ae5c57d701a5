#include "api/ResidentInterface.h"

#include "config/ConfigText.h"
#include "pc/Dos.h"

#include <cmath>
#include <cstring>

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

std::string interruptVariableProblem(const char* name) {
    const char* value = dos::environment(name);
    if (!value || !*value) {
        return "";
    }
    const char* digits = value;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits += 2;
    }
    const std::size_t count = std::strlen(digits);
    const bool hexadecimal = count > 0 && std::strspn(digits, "0123456789abcdefABCDEF") == count;
    // Two digits at most once the leading zeros are left out: no value beyond FF, and none that
    // wraps round to a small one.
    if (hexadecimal && count <= std::strspn(digits, "0") + 2) {
        return "";
    }
    return std::string(name) + "=" + value +
           " is no interrupt number: it must be hexadecimal, 00 to FF";
}

std::string interruptVariablesProblem() {
    const std::string problem = interruptVariableProblem("QVRAD");
    return problem.empty() ? interruptVariableProblem("QVORB") : problem;
}

bool isSatelliteVelocity(double v) {
    return std::isfinite(v) && std::fabs(v) < velocityLimit;
}

} // namespace api
