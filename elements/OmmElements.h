// One satellite's mean elements from the fields of its Orbit Mean-Elements Message, in the units
// of the two-line sets, so that both forms give the propagator the same numbers.
#pragma once

#include "elements/OmmRecords.h"
#include "elements/TwoLineElements.h"

#include <string>

namespace orbit {

// The satellite's name (OBJECT_NAME, or its number when there is none).
std::string ommName(const OmmRecord& record);

// OBJECT_NAME, blanks trimmed; empty when there is none.
std::string ommObjectName(const OmmRecord& record);

// NORAD_CAT_ID; false, with what is wrong, when it is missing or no catalog number.
bool readOmmCatalogNumber(const OmmRecord& record, uint32_t& number, std::string& problem);

// True when the record is the satellite `wanted` names (its name, or its number in digits).
bool ommNames(const OmmRecord& record, std::string_view wanted);

// False, with what is wrong ("MEAN_MOTION is missing"), when a field the propagator needs is
// missing, no number, or out of its range.
bool readOmmElements(const OmmRecord& record, TwoLineElements& out, std::string& problem);

} // namespace orbit
