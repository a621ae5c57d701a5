/*
 * Converts the tokens of the text files into names, table indexes and numbers without reporting
 * errors. Text that does not fit gives zero, or the value of the part that was readable. The
 * number readers share one path: skip blanks, take the sign, then consume digits up to the first
 * character that is none. Integers wrap to 16 bits on the way, whereas megahertz values go through
 * floating point.
 */
#include "config/ConfigText.h"

#include <cstdlib>
#include <cstring>

namespace config {

namespace {

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The -1 for any other character is what ends the loop in hexadecimalWord.
int hexDigitValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    char upper = upperAscii(c);
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

const char* skipBlanks(const char* text) {
    while (isBlank(*text)) {
        ++text;
    }
    return text;
}

const char* skipDigits(const char* text) {
    while (isDigit(*text)) {
        ++text;
    }
    return text;
}

// Sign, digits and radix prefix already taken apart; the value wraps to its low 16 bits.
uint16_t signedWord(bool negative, uint16_t magnitude) {
    // Negation wraps too: "-5" gives 65531, which a cast to int16_t turns back into -5.
    return negative ? static_cast<uint16_t>(0u - magnitude) : magnitude;
}

bool takeSign(const char*& text) {
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    return negative;
}

// Where a number in the megahertz form ends, or null when it has no digits.
const char* decimalNumberEnd(const char* text) {
    const char* end = skipDigits(text);
    // Digits on either side of the point are enough: "5." and ".5" are numbers, "." alone is not.
    bool hasDigits = end != text;
    if (*end == '.') {
        const char* fraction = end + 1;
        end = skipDigits(fraction);
        hasDigits = hasDigits || end != fraction;
    }
    if (!hasDigits) {
        return nullptr;
    }
    if (*end == 'e' || *end == 'E') {
        const char* exponent = end + 1;
        if (*exponent == '+' || *exponent == '-') {
            ++exponent;
        }
        // An exponent counts only with digits after it; in "145e" the number ends before the e.
        if (isDigit(*exponent)) {
            end = skipDigits(exponent);
        }
    }
    return end;
}

} // namespace

bool sameName(const char* a, const char* b) {
    for (; *a && upperAscii(*a) == upperAscii(*b); ++a, ++b) {
    }
    // The loop also stops at the end of a, so this last comparison tells "AO" from "AO7", where
    // the terminator meets the 7.
    return upperAscii(*a) == upperAscii(*b);
}

void copyCut(char* to, const char* from, size_t limit) {
    size_t length = 0;
    while (length < limit && from[length]) {
        to[length] = from[length];
        ++length;
    }
    to[length] = '\0';
}

uint16_t wordIndex(const char* const* words, uint16_t count, const char* word) {
    for (uint16_t index = 0; index < count; ++index) {
        if (std::strcmp(words[index], word) == 0) {
            return index;
        }
    }
    // A miss looks the same as a match on the first entry, so a table must keep entry 0 for
    // "none".
    return 0;
}

double megahertzToHertz(const char* text) {
    const char* digits = skipBlanks(text);
    bool negative = takeSign(digits);
    const char* end = decimalNumberEnd(digits);
    if (!end) {
        return 0.0;
    }
    // Only the part that fits the form is converted, so that nothing else (hexadecimal
    // floats, "inf") is taken for a number. Tokens hold at most a line's 80 characters.
    char number[96];
    size_t length = static_cast<size_t>(end - digits);
    if (length >= sizeof number) {
        length = sizeof number - 1;
    }
    std::memcpy(number, digits, length);
    number[length] = '\0';
    double value = std::strtod(number, nullptr);
    return (negative ? -value : value) * 1.0e6;
}

uint16_t decimalWord(const char* text) {
    const char* digits = skipBlanks(text);
    bool negative = takeSign(digits);
    uint16_t magnitude = 0;
    for (; isDigit(*digits); ++digits) {
        // Wraps at each digit: "70000" becomes 70000 - 65536 = 4464.
        magnitude = static_cast<uint16_t>(magnitude * 10u + static_cast<unsigned>(*digits - '0'));
    }
    return signedWord(negative, magnitude);
}

uint16_t hexadecimalWord(const char* text) {
    const char* digits = skipBlanks(text);
    bool negative = takeSign(digits);
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits += 2;
    }
    uint16_t magnitude = 0;
    for (int value; (value = hexDigitValue(*digits)) >= 0; ++digits) {
        // Only the last four digits survive: "1234F" gives 0x234F.
        magnitude = static_cast<uint16_t>(magnitude * 16u + static_cast<unsigned>(value));
    }
    return signedWord(negative, magnitude);
}

int32_t truncatedLong(double value) {
    // NaN is the one value unequal to itself. It and values out of range must be caught before the
    // cast, whose result would be undefined for them.
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

} // namespace config
