/*
 * Sends text and numbers to the DOS standard handles through one write loop, unbuffered, so pieces
 * of a line appear in the order of the calls.
 */
#include "config/StandardOutput.h"

#include <cstring>

#include "pc/Dos.h"

namespace {
void writeTo(uint16_t handle, const char* bytes, size_t count) {
    while (count > 0) {
        // dos::write takes a 16-bit count, so 70000 bytes go out as 65535 and then 4465.
        uint16_t chunk = count > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(count);
        dos::Result written = dos::write(handle, bytes, chunk);
        if (!written.ok || written.value == 0) {
            return; // nowhere left to report to
        }
        // A write may take fewer bytes than asked; the loop goes on from there.
        bytes += written.value;
        count -= written.value;
    }
}

void writeOut(const char* bytes, size_t count) {
    writeTo(dos::stdoutHandle, bytes, count);
}
} // namespace

void printText(const char* text) {
    writeOut(text, std::strlen(text));
}

void printUnsigned(uint16_t value) {
    // Filled from the end; 65535 needs five.
    char digits[6];
    size_t start = sizeof digits;
    // Tested last, so that 0 still prints one digit.
    do {
        digits[--start] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    writeOut(digits + start, sizeof digits - start);
}

// Standard output is not buffered, so the line is out once the line feed is written.
void printNewline() {
    writeOut("\n", 1);
}

void printLine(const char* text) {
    printText(text);
    printNewline();
}

void printErrorLine(const char* text) {
    writeTo(dos::stderrHandle, text, std::strlen(text));
    writeTo(dos::stderrHandle, "\n", 1);
}
