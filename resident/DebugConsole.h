// The resident tuner's only output: the debug dump, written character by character through DOS
// so that it works from inside the API interrupt.
#pragma once

#include <cstdint>

class DebugConsole {
public:
    uint16_t enabled = 1;

    // Line feeds go out as carriage return and line feed.
    DebugConsole& writeText(const char* text);
    // "0x" and lowercase digits, no leading zeros.
    DebugConsole& writeHex(uint16_t value);
    // Signed decimal.
    DebugConsole& writeLong(int32_t value);
};
