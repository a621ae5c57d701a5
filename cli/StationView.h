// The station as quint watch shows it, from the tuner's status record: lines of text for the
// operator (frequencies in MHz to the radio's resolution, Doppler in Hz with its sign, times as
// local clock time) and one JSON object with the same for other programs.
#pragma once

#include "api/StationStatus.h"

#include <ctime>
#include <string>

// `now` is the local time at which the record was taken: the tuner counts ticks, and a tick
// `ticksAgo` before it is that much earlier.
std::string stationText(const api::StationStatus& status, std::time_t now);
std::string stationJson(const api::StationStatus& status, std::time_t now);
// One line a radio of the selection that is silent, naming it, its port and since when; empty
// when every radio that can answer does.
std::string silentRadioLines(const api::StationStatus& status, std::time_t now);
