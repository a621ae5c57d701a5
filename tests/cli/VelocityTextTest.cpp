// The velocity of quint tune: read as a decimal number, printed with three exponent digits.
#include "cli/VelocityText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reading stops at the first character that does not fit, so 3x gives 3 and 0x10 gives 0.
// Hexadecimal, inf and nan, which strtod would accept, all count as no number and give 0.
TEST(VelocityText, ReadsDecimalNumbersOnly) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1e-5", 1e-5}, {"-2.5E-6", -2.5e-6}, {"  +0.00001", 1e-5},
        {".5", 0.5},    {"3x", 3.0},          {"abc", 0.0},
        {"", 0.0},      {"-", 0.0},           {"0x10", 0.0},
        {"inf", 0.0},   {"nan", 0.0},         {".e5", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velocityFromText(c.text), c.value) << c.text;
    }
}

// Rounding can carry into the exponent: 9.9999999e-5 has too many nines for six decimals and
// becomes 1.000000e-004. Negative zero keeps its sign.
TEST(VelocityText, PrintsOneDigitSixDecimalsAndThreeExponentDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1e-5, "1.000000e-005"},         {0.0, "0.000000e+000"},      {-0.0, "-0.000000e+000"},
        {-2.5e-6, "-2.500000e-006"},     {123456.0, "1.234560e+005"}, {1e-300, "1.000000e-300"},
        {9.9999999e-5, "1.000000e-004"},
    };
    for (const auto& c : cases) {
        char text[scientificTextSize];
        formatScientific(c.value, text);
        EXPECT_EQ(std::string(text), c.text) << c.value;
    }
}

} // namespace
