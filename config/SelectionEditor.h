// quint's mode command: records a satellite's transponder mode in quint.sel.
#pragma once

#include <cstdint>

#include "config/ConfigParser.h"

class SelectionEditor : public ConfigParser {
public:
    // Rewrites quint.sel through a fresh temporary beside it with modeName (possibly empty) for
    // the satellite, holding quint.sel locked meanwhile. 1 on success; 0 after printing why, with
    // quint.sel as it was.
    uint16_t setSelection(const char* name, const char* modeName);

private:
    bool refusesName(const char* name, const char* modeName) const;
    uint16_t rewrite(const char* name, const char* modeName);
    bool copySelections(uint16_t temporary, const char* name, const char* modeName, bool& found);
};
