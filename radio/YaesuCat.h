// The Yaesu CAT frame: four parameter bytes P1 to P4 and an opcode, five bytes in all. The
// radios give frequencies in 10 Hz units as eight packed BCD digits, each byte high nibble
// first; most put the most significant byte first, the FT-100 the least significant.
#pragma once

#include <cstdint>

namespace yaesu {

inline constexpr uint16_t frameLength = 5;
inline constexpr uint16_t parameterCount = 4;
inline constexpr uint16_t frequencyBytes = 4;

// The family's line: 4800 baud unless the radio line gives another, 8 data bits, no parity,
// 2 stop bits.
inline constexpr uint32_t defaultBaud = 4800;
inline constexpr uint16_t dataBits = 8;
inline constexpr uint16_t noParity = 0;
inline constexpr uint16_t stopBits = 2;
// Ticks an awaited reply may take, and the pause that lets last commands leave the port.
inline constexpr uint32_t replyTicks = 18;

// The most 10 Hz units eight digits hold: 999.99999 MHz.
inline constexpr int32_t largestField = 99999999;

// Command mode bytes, indexed by mode code none to fsk.
inline constexpr uint16_t modeCodes = 7;
using ModeBytes = uint8_t[modeCodes];

enum class ByteOrder { mostSignificantFirst, leastSignificantFirst };

// The nearest 10 Hz and 100 Hz units of a dial frequency, halves rounding up.
int32_t round10(double hz);
int32_t round100(double hz);

// `tenHz` as the four bytes of a frequency field at `field`. A count the digits cannot hold is
// held at the nearest end (0 or largestField) rather than sent as nibbles above 9.
void putFrequency(uint8_t* field, int32_t tenHz, ByteOrder order);
// As putFrequency, most significant first, but a count past eight digits is not held: the first
// nibble counts the hundreds of megahertz past 9 (1,296 MHz gives C9h). That is how the FT-736
// takes its 1.2 GHz band.
void putWideFrequency(uint8_t* field, uint32_t tenHz);
// The 10 Hz count of a most-significant-first field; false when a nibble is not a decimal
// digit: the radio never sends one, so such a reply is corrupt.
bool readFrequency(const uint8_t* field, int32_t& tenHz);
// The command mode byte of `mode` from `table`; false for a code beyond fsk.
bool commandModeByte(const ModeBytes& table, uint16_t mode, uint8_t& byte);

} // namespace yaesu
