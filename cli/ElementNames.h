// The names that an element file gives its satellites: the name line above each set of
// two-line elements, by the catalog number of its line 1, as orbitdrv finds a satellite.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

using ElementNames = std::map<uint32_t, std::string>;

// The catalog number of columns 3-7 of a line 1, Alpha-5 included (A0000 is 100000); false when
// they hold none.
bool elementCatalogNumber(std::string_view line1, uint32_t& number);

// The name lines of the sets, blanks trimmed; a set without one is not listed, and for a
// number given twice the first set counts. False after setting `error` (naming the line) when
// a line 1 holds no catalog number or the text holds no set at all.
bool readElementNames(std::string_view text, ElementNames& names, std::string& error);
