// One transponder, repeater or transmitter of a satellite as the community's files describe it,
// before it becomes a transponder mode of quint.cfg.
#pragma once

#include <cstdint>
#include <string>

// The edges of a passband in Hz; 0 where the file gives none.
struct FrequencyRange {
    uint64_t low = 0;
    uint64_t high = 0;

    bool given() const { return low != 0 || high != 0; }
    bool isPassband() const { return low != 0 && high > low; }
    bool isReversed() const { return low != 0 && high != 0 && high < low; }
    // Twice the centre, so that the centre of an odd passband stays a whole number.
    uint64_t doubleCentre() const {
        return isPassband() ? low + high : 2 * (low != 0 ? low : high);
    }
};

struct TransponderEntry {
    std::string label;          // how messages name it: its uuid, or its [title]
    std::string description;    // what the file says it is
    uint32_t catalogNumber = 0; // 0 when the file gives none
    FrequencyRange uplink;
    FrequencyRange downlink;
    std::string mode; // the file's own word for the downlink's mode
    bool invert = false;
    bool downlinkOnly = false; // a transmitter, whatever uplink it lists
    std::string withdrawn;     // why the file itself rules it out; empty when it does not
};
