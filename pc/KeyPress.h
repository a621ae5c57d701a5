// The scan codes a PC keyboard sends for one key typed with modifiers held: the modifiers'
// presses, the key's press and release (after E0h for a key of the cursor block), and the
// modifiers' releases.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

std::vector<uint8_t> keyPressCodes(uint8_t scanCode, bool extended, uint8_t modifiers);

} // namespace pc
