// UTC as the orbit commands read and print it: ISO 8601 with whole seconds and a Z, held as
// seconds since 1970-01-01T00:00:00Z (no leap seconds, as the element sets' time has none).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbit {

// "2026-12-22T16:00:00Z"; false for anything else, or a field out of its range.
bool parseUtc(std::string_view text, double& seconds);

// The time rounded down to its second, in the form parseUtc reads.
std::string formatUtc(double seconds);

// Julian day of a time, and days since 1950 January 0.0 (the propagator's origin).
double julianDay(double seconds);
double days1950(double seconds);

} // namespace orbit
