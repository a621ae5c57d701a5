// Scan codes (set 1, as the PC's keyboard controller delivers them) of the keys the station's
// tools name. A release is the press code with bit 7 set; the arrow keys of the cursor block come
// after the E0h prefix, those of the keypad without it.
#pragma once

#include <cstdint>

namespace pc::scan {

inline constexpr uint8_t up = 0x48;
inline constexpr uint8_t down = 0x50;
inline constexpr uint8_t left = 0x4B;
inline constexpr uint8_t right = 0x4D;
inline constexpr uint8_t letterA = 0x1E;
inline constexpr uint8_t letterC = 0x2E;
inline constexpr uint8_t letterF = 0x21;
inline constexpr uint8_t letterL = 0x26;
inline constexpr uint8_t letterU = 0x16;
inline constexpr uint8_t letterQ = 0x10;
inline constexpr uint8_t space = 0x39;

} // namespace pc::scan
