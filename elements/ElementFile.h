// An element file as it is fetched, whatever it is called: three- or two-line sets, or Orbit
// Mean-Elements Messages in JSON, CSV or XML, told apart by what the file holds.
#pragma once

#include "elements/TwoLineElements.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbit {

struct ElementLookup {
    bool found = false;
    int lineNumber = 0;  // the file's line at fault; 0 when it is none
    std::string problem; // what is wrong, for the message
};

// Finds the satellite `wanted` names (its name ignoring case, or its catalog number in digits)
// and reads its elements. A matching satellite whose elements are bad is reported, not skipped.
ElementLookup findSatellite(std::string_view fileText, std::string_view wanted,
                            TwoLineElements& out);

struct ListedSatellite {
    uint32_t catalogNumber = 0;
    std::string name; // empty when the file gives none
};

struct SatelliteList {
    std::vector<ListedSatellite> satellites;
    int lineNumber = 0;  // the file's line at fault; 0 when it is none
    std::string problem; // empty when the whole file was read
};

// Every satellite of the file by catalog number and name, in the file's order; the elements
// themselves are not read.
SatelliteList listSatellites(std::string_view fileText);

} // namespace orbit
