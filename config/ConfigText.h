// Reading the words and numbers of quint.cfg and quint.sel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace config {

// Satellite and transponder mode names: equal when they differ only in the case of A to Z.
bool sameName(const char* a, const char* b);

// Copies at most `limit` characters of `from` and terminates `to`, which holds limit + 1.
void copyCut(char* to, const char* from, size_t limit);

// The index of the first entry of `words` equal to `word`, or 0 when there is none.
uint16_t wordIndex(const char* const* words, uint16_t count, const char* word);

// A decimal number of megahertz (sign, fraction, exponent), in hertz; text without digits is 0.
double megahertzToHertz(const char* text);
// Integers keep their low 16 bits, whatever their size.
uint16_t decimalWord(const char* text);
uint16_t hexadecimalWord(const char* text); // optional 0x or 0X prefix

// Truncation toward zero into 32 bits; values beyond the range saturate.
int32_t truncatedLong(double value);

} // namespace config
