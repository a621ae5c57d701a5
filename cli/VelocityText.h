// The velocity of quint tune as the operator types it and as quint prints it back.
#pragma once

#include <cstddef>

// A decimal floating-point number (blanks, sign, digits, fraction, exponent) up to the first
// other character; text that does not start with one gives 0.0.
double velocityFromText(const char* text);

// One digit, a point, six digits, "e", the exponent's sign and at least three exponent digits:
// 1e-5 is "1.000000e-005", zero "0.000000e+000".
inline constexpr std::size_t scientificTextSize = 32;
void formatScientific(double value, char (&text)[scientificTextSize]);
