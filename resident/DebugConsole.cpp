#include "resident/DebugConsole.h"

#include "pc/Dos.h"

#include <cstddef>

namespace {

constexpr char lineFeed = '\n';
constexpr char carriageReturn = '\r';
constexpr std::size_t digitBufferSize = 20;

// Writes the digits of `value` in `base` backwards from the end of `buffer`; returns the first.
char* formatDigits(uint32_t value, uint32_t base, char* end) {
    constexpr char digits[] = "0123456789abcdef";
    *--end = '\0';
    do {
        *--end = digits[value % base];
        value /= base;
    } while (value != 0);
    return end;
}

} // namespace

DebugConsole& DebugConsole::writeText(const char* text) {
    if (enabled == 0 || text == nullptr) {
        return *this;
    }
    for (; *text != '\0'; ++text) {
        if (*text == lineFeed) {
            dos::directConsoleOutput(carriageReturn);
        }
        dos::directConsoleOutput(static_cast<uint8_t>(*text));
    }
    return *this;
}

DebugConsole& DebugConsole::writeHex(uint16_t value) {
    char buffer[digitBufferSize];
    writeText("0x");
    return writeText(formatDigits(value, 16, buffer + digitBufferSize));
}

DebugConsole& DebugConsole::writeLong(int32_t value) {
    char buffer[digitBufferSize];
    // The magnitude in unsigned arithmetic, so that the most negative value does not overflow.
    const uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char* text = formatDigits(magnitude, 10, buffer + digitBufferSize);
    if (value < 0) {
        *--text = '-';
    }
    return writeText(text);
}
