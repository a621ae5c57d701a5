// quint's messages: text on standard output without a line end, then the newline routine.
#pragma once

#include <cstdint>

void printText(const char* text);
void printUnsigned(uint16_t value);
// One line feed, and standard output flushed.
void printNewline();
// The text followed by the newline routine.
void printLine(const char* text);
// The text and a line feed on standard error, for what goes wrong outside the messages above.
void printErrorLine(const char* text);
