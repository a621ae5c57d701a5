/*
 * Turns frequencies and modes into Kenwood command text, and reply lines back into numbers. The
 * builders write into the caller's buffer and leave the ";" to the sender, while the line parsers
 * count the terminator in the length. A parser that returns false leaves its output argument
 * untouched. replyFrequency does not look at the command word, so a line has to go through
 * classify first.
 */
#include "radio/KenwoodText.h"

#include <cstring>

namespace kenwood {

namespace {
constexpr char modeDigits[] = "0123456";
// Status mode digits "0" to "9": "7" is reversed cw, "9" reversed fsk, "8" unused.
constexpr uint16_t statusModes[10] = {0, 1, 2, 3, 4, 5, 6, 3, 0, 6};
constexpr int frequencySum = vfoA[0] + vfoA[1];
constexpr int statusSum = status[0] + status[1];
constexpr uint32_t topDigitDivisor = 1000000000;

bool isDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}
} // namespace

void buildFrequencyCommand(char* out, const char* word, uint32_t hz) {
    const std::size_t wordLength = std::strlen(word);
    std::memcpy(out, word, wordLength);
    char* digit = out + wordLength;
    *digit++ = '0'; // ten gigahertz
    // The "0" above and these ten digits hold the whole 32-bit range: "FA" with 14250000 gives
    // "FA00014250000". `out` needs room for the word, 11 digits and the NUL.
    for (uint32_t divisor = topDigitDivisor; divisor > 0; divisor /= 10) {
        *digit++ = static_cast<char>('0' + hz / divisor % 10);
    }
    *digit = '\0';
}

bool buildModeCommand(char* out, uint16_t mode) {
    return buildModeCommand(out, mode, modeDigits);
}

bool buildModeCommand(char* out, uint16_t mode, const char* digits) {
    if (mode >= std::strlen(digits)) {
        return false;
    }
    out[0] = modeWord[0];
    out[1] = modeWord[1];
    out[2] = digits[mode];
    out[3] = '\0';
    return true;
}

bool statusModeCode(uint8_t digit, uint16_t& mode) {
    if (!isDigit(digit)) {
        return false;
    }
    mode = statusModes[digit - '0'];
    return true;
}

ReplyKind classify(const uint8_t* line, uint16_t length) {
    if (length < 3) {
        return ReplyKind::Other;
    }
    // "FA" sums to 70 + 65 = 135 and "IF" to 73 + 70 = 143, so "FB" at 136 is Other.
    const int sum = static_cast<int8_t>(line[0]) + static_cast<int8_t>(line[1]);
    if (sum == frequencySum) {
        return ReplyKind::Frequency;
    }
    return sum == statusSum ? ReplyKind::Status : ReplyKind::Other;
}

bool replyFrequency(const uint8_t* line, uint16_t length, int32_t& hz) {
    if (length < 3) {
        return false;
    }
    uint16_t i = 2;
    const uint16_t end = static_cast<uint16_t>(length - 1); // the terminator
    while (i < end && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    return decimalField(line + i, static_cast<uint16_t>(end - i), hz);
}

bool decimalField(const uint8_t* field, uint16_t count, int32_t& value) {
    if (count == 0) {
        return false;
    }
    int64_t number = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (!isDigit(field[i])) {
            return false;
        }
        number = number * 10 + (field[i] - '0');
        // Checked after each digit, so the 64-bit number cannot overflow however long the field
        // is; 2147483647 passes and 2147483648 fails.
        if (number > INT32_MAX) {
            return false;
        }
    }
    value = static_cast<int32_t>(number);
    return true;
}

} // namespace kenwood
