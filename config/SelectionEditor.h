// quint's mode command: records a satellite's transponder mode in quint.sel.
#pragma once

#include <cstdint>

#include "config/ConfigParser.h"

class SelectionEditor : public ConfigParser {
public:
    // Rewrites quint.sel through quint.tmp with modeName (possibly empty) for the satellite.
    // 1 on success; 0 after printing why, with quint.sel as it was.
    uint16_t setSelection(const char* name, const char* modeName);

private:
    bool copySelections(uint16_t temporary, const char* name, const char* modeName, bool& found);
};
