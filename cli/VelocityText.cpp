/*
 * Reads a typed velocity and prints one back with a widened exponent. velocityFromText checks how
 * the text starts, then has strtod read it again from the beginning, sign included;
 * formatScientific edits the output of snprintf in place.
 */
#include "cli/VelocityText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t exponentDigits = 3;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

double velocityFromText(const char* text) {
    const char* p = text;
    while (isBlank(*p)) {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        ++p;
    }
    const bool startsDecimal = isDigit(p[0]) || (p[0] == '.' && isDigit(p[1]));
    // strtod also reads hexadecimal, "inf" and "nan", which are not decimal numbers.
    if (!startsDecimal) {
        return 0.0;
    }
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        return 0.0;
    }
    return std::strtod(text, nullptr);
}

void formatScientific(double value, char (&text)[scientificTextSize]) {
    std::snprintf(text, sizeof(text), "%.6e", value);
    char* exponent = std::strchr(text, 'e');
    if (exponent == nullptr) {
        return; // not a finite number: nothing to widen
    }
    char* digits = exponent + 2; // past the sign
    const std::size_t length = std::strlen(digits);
    if (length >= exponentDigits) {
        return;
    }
    // For 1e-5 the digits are "05", so one zero goes in front. The ranges overlap, hence memmove,
    // and length + 1 takes the terminating null along.
    const std::size_t pad = exponentDigits - length;
    std::memmove(digits + pad, digits, length + 1);
    std::memset(digits, '0', pad);
}
