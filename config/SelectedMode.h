// The transponder mode that quint.sel records for a satellite.
#pragma once

#include <cstdint>

#include "config/LineReader.h"

inline constexpr const char* selectionFileName = "quint.sel";

// Longer than any section's transponder mode name, so that a recorded name that is too long
// matches no section rather than a cut one.
inline constexpr uint16_t selectedModeLength = 6;

struct SelectedModeName {
    char text[selectedModeLength + 1];
};

// The recorded transponder mode name of the first line for the satellite, or empty when
// quint.sel or such a line is missing. The reader must be closed; it is closed again after.
SelectedModeName selectedMode(LineReader& reader, const char* name);
