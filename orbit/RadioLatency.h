// How long after a velocity the tuner's commands reach each type of radio: the ticks from
// setVelocity until the update's last byte is on the line, as the update benchmarks measure
// them on the simulated radios. A tracking program leads the velocity it feeds by this much.
#pragma once

#include "config/ModeConfig.h"

#include <cstdint>
#include <span>

namespace orbit {

struct RadioLatency {
    uint16_t type;
    uint16_t ticks;
};

// One line per driver measured; a type not listed is taken as no delay. Where a radio works
// both alone and as a transceiver, the longer of its two updates.
inline constexpr RadioLatency radioLatencies[] = {
    {radioKenwood, 4}, {radioTs790, 4}, {radioTs2000, 17}, {radioFt847, 7},  {radioFt817, 10},
    {radioFt100, 51},  {radioIcom, 49}, {radioIc821, 49},  {radioIc910, 49}, {radioFt736, 1},
};
// The same with QVFAST=1 in the tuner's environment, which takes every reply byte waiting.
inline constexpr RadioLatency fastLineLatencies[] = {
    {radioKenwood, 4}, {radioTs790, 4}, {radioTs2000, 2}, {radioFt847, 3},  {radioFt817, 8},
    {radioFt100, 5},   {radioIcom, 12}, {radioIc821, 22}, {radioIc910, 22}, {radioFt736, 1},
};
// The table for the station's line: QVFAST=1 in this program's environment, as in the tuner's.
std::span<const RadioLatency> stationLatencies();

// The ticks of a radio type.
uint16_t latencyTicks(uint16_t radioType, std::span<const RadioLatency> table = radioLatencies);

// The lead for a section: its receiver's, which sets the dial the operator hears; the
// transmitter's when the section has no receiver. Seconds of real time.
double leadSeconds(const ModeConfig& mode, std::span<const RadioLatency> table = radioLatencies);

} // namespace orbit
