/*
 * Pins down how the text of configuration values turns into numbers and how names compare. The
 * tests are tables whose failures print the offending input, so a new edge case is one more row.
 * The number readers take the leading part that fits and give 0 when there is none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "config/ConfigText.h"

namespace {

TEST(ConfigText, MegahertzReadsTheDecimalFormOnly) {
    // strtod would accept 0x10, inf and nan; here 0x10 stops at the x and gives 0, as the two
    // words do. An exponent without digits is dropped, so 1e is 1 MHz.
    struct Case {
        const char* text;
        double hertz;
    } cases[] = {
        {"145.9", 145.9e6}, {"+1.5", 1.5e6},      {"-0.5", -0.5e6}, {".5", 0.5e6}, {"5.", 5e6},
        {"1e3", 1e9},       {"1E-3", 1e3},        {"1e", 1e6},      {"1e+", 1e6},  {"12abc", 12e6},
        {"  7", 7e6},       {"\f7", 7e6},         {"", 0.0},        {"abc", 0.0},  {".", 0.0},
        {"-", 0.0},         {"0x10", 0.0},        {"inf", 0.0},     {"nan", 0.0},  {"1e300", 1e306},
        {"1.5.5", 1.5e6},   {"00001.25", 1.25e6},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(config::megahertzToHertz(c.text), c.hertz) << c.text;
    }
    EXPECT_TRUE(std::isinf(config::megahertzToHertz("1e400")));
    EXPECT_TRUE(std::isinf(config::megahertzToHertz("-1e999999999999999999")));
}

TEST(ConfigText, IntegersKeepTheirLow16Bits) {
    // Digits past 16 bits wrap instead of saturating: 70000 - 65536 = 4464. The decimal column
    // stops at f or x, so 3f8 is 3 there.
    struct Case {
        const char* text;
        uint16_t decimal;
        uint16_t hexadecimal;
    } cases[] = {
        {"12", 12, 0x12},
        {"+7", 7, 7},
        {"-1", 0xFFFF, 0xFFFF},
        {"70000", 4464, 0x0000},
        {"123456789012", 6676, 0x9012},
        {"3f8", 3, 0x3F8},
        {"0x3F8", 0, 0x3F8},
        {"0X2f8", 0, 0x2F8},
        {"0x", 0, 0},
        {"g1", 0, 0},
        {"", 0, 0},
        {" 42", 42, 0x42},
        {"-0x10", 0, 0xFFF0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(config::decimalWord(c.text), c.decimal) << c.text;
        EXPECT_EQ(config::hexadecimalWord(c.text), c.hexadecimal) << c.text;
    }
}

TEST(ConfigText, TruncationToLongSaturates) {
    // C++ leaves the cast of NaN or of an out-of-range double to an integer undefined, so the
    // conversion has to settle these rows itself.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int32_t truncated;
    } cases[] = {
        {145.9e6, 145900000},
        {1.9, 1},
        {-1.9, -1},
        {2147483647.5, INT32_MAX},
        {1e300, INT32_MAX},
        {inf, INT32_MAX},
        {-2147483648.5, INT32_MIN},
        {-inf, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(config::truncatedLong(c.value), c.truncated) << c.value;
    }
}

TEST(ConfigText, NamesCompareIgnoringTheCaseOfAsciiLetters) {
    EXPECT_TRUE(config::sameName("AO-07", "ao-07"));
    EXPECT_TRUE(config::sameName("", ""));
    EXPECT_FALSE(config::sameName("AO-07", "AO-0"));
    EXPECT_FALSE(config::sameName("AO", "AO-07"));
    EXPECT_FALSE(config::sameName("[", "{")); // not letters: no case
    // C4h and E4h differ by 20h, just as A and a do, but are not ASCII letters.
    EXPECT_FALSE(config::sameName("\xc4", "\xe4"));
}

} // namespace
