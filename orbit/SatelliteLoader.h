// The satellite of the orbit commands' options: its element set read from the element file,
// checked, and set up for the station. Every refusal prints a message naming the file's line
// and field, the option, or the propagator's error.
#pragma once

#include "orbit/OrbitOptions.h"
#include "orbit/SatelliteSky.h"

#include <optional>

namespace orbit {

std::optional<SatelliteSky> loadSatellite(const OrbitOptions& options);

// False after a message when `time` (the value of option `option`) is before the epoch.
bool notBeforeEpoch(const SatelliteSky& sky, double time, const char* option);

// Elements this far from their epoch have lost the accuracy a pass needs.
inline constexpr double staleAfterDays = 7.0;

// Days from the epoch of the elements to `time`.
double elementAge(const SatelliteSky& sky, double time);

// True after a warning when `time` is more than `staleAfterDays` from the epoch.
bool warnIfStale(const SatelliteSky& sky, double time);

// The message for a failed propagation at a time.
void reportPropagationError(const SatelliteSky& sky, double time, PropagationError error);

} // namespace orbit
