// How long after a velocity the tuner's commands reach each type of radio: the ticks from
// setVelocity until the tuner waits again, as the update benchmarks measure them on the simulated
// radios. Fed a velocity on every tick, the tuner starts the next update as soon as one ends, so
// the same ticks are also how long the dial then holds. A tracking program leads the velocity it
// feeds by the latency plus half the hold, which puts the dial's error on both sides of zero.
#pragma once

#include "config/ModeConfig.h"

#include <cstdint>
#include <span>

namespace orbit {

struct RadioLatency {
    uint16_t type;
    uint16_t aloneTicks;       // the radio alone in its section
    uint16_t transceiverTicks; // the section's receiver and transmitter (xcvr)
};

// One line per driver measured; a type not listed is taken as no delay.
inline constexpr RadioLatency radioLatencies[] = {
    {radioKenwood, 4, 4}, {radioTs790, 3, 4},   {radioTs2000, 19, 17}, {radioFt847, 6, 7},
    {radioFt817, 9, 10},  {radioFt100, 51, 27}, {radioIcom, 49, 33},   {radioIc821, 49, 49},
    {radioIc910, 49, 49}, {radioFt736, 1, 1},
};
// The same with QVFAST=1 in the tuner's environment, which takes every reply byte waiting.
inline constexpr RadioLatency fastLineLatencies[] = {
    {radioKenwood, 4, 4}, {radioTs790, 3, 4}, {radioTs2000, 2, 2}, {radioFt847, 2, 3},
    {radioFt817, 5, 8},   {radioFt100, 5, 5}, {radioIcom, 12, 15}, {radioIc821, 12, 22},
    {radioIc910, 12, 22}, {radioFt736, 1, 1},
};
// The table for the station's line: QVFAST=1 in this program's environment, as in the tuner's.
std::span<const RadioLatency> stationLatencies();

// The ticks of one update by a radio, alone or as the transceiver.
uint16_t latencyTicks(const RadioConfig& radio,
                      std::span<const RadioLatency> table = radioLatencies);

// The lead for a section: its receiver's, which sets the dial the operator hears; the
// transmitter's when the section has no receiver. The latency plus half the hold, in seconds of
// real time.
double leadSeconds(const ModeConfig& mode, std::span<const RadioLatency> table = radioLatencies);

} // namespace orbit
