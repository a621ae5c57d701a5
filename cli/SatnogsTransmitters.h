// SatNOGS DB's transmitter list as it exports it: a JSON array of objects, one a transmitter,
// transceiver or transponder, frequencies in Hz.
#pragma once

#include "cli/TransponderEntry.h"

#include <string>
#include <string_view>
#include <vector>

// Appends one entry per object. False after setting `error` (naming the line, or the entry and
// its field) when the text is not such a list; nothing is appended then.
bool readSatnogsTransmitters(std::string_view text, std::vector<TransponderEntry>& entries,
                             std::string& error);
