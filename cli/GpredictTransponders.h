// Gpredict's transponder files: NNNNN.trsp, the satellite's catalog number as the file's name,
// one [title] group a transponder with its UP_LOW, UP_HIGH, DOWN_LOW and DOWN_HIGH in Hz, MODE,
// INVERT and BAUD.
#pragma once

#include "cli/TransponderEntry.h"

#include <string>
#include <string_view>
#include <vector>

// The catalog number that a file's name gives, or 0 when it is not NNNNN.trsp.
uint32_t trspCatalogNumber(std::string_view fileName);

// Appends one entry per group. False after setting `error` (naming the line) when the text is
// not such a file; nothing is appended then.
bool readGpredictTransponders(std::string_view text, uint32_t catalogNumber,
                              std::vector<TransponderEntry>& entries, std::string& error);
