// The names that an element file gives its satellites, by catalog number, as orbitdrv finds a
// satellite: the name line above each two-line set, or each message's OBJECT_NAME.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

using ElementNames = std::map<uint32_t, std::string>;

// A satellite without a name is not listed, and for a number given twice the first counts.
// False after setting `error` (naming the line where there is one) when the file cannot be read
// or describes no satellite at all.
bool readElementNames(std::string_view text, ElementNames& names, std::string& error);
