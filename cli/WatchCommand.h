// quint watch: the station at a glance. In a terminal a screen that refreshes a few times a
// second until q or Ctrl-C; with --once the same once as plain text, with --json one JSON object.
#pragma once

#include "api/StationStatus.h"

#include <cstdint>

bool watchCommand(int argc, const char* const* argv, uint16_t interruptNumber);

// The tuner's status record; false when no tuner answers one (none loaded, or one that does not
// know the call).
bool fetchStationStatus(uint16_t interruptNumber, api::StationStatus& status);
