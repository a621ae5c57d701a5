// How long after a velocity the tuner's commands move each type of radio's receive dial, and how
// long the dial then holds, as the update benchmarks measure them on the simulated radios. Fed a
// velocity on every tick, the tuner starts the next update as soon as one ends, so the dial holds
// for one update. A tracking program leads the velocity it feeds by the ticks until the dial
// moves plus half the update, which puts the dial's error on both sides of zero.
#pragma once

#include "config/ModeConfig.h"

#include <cstdint>
#include <span>

namespace orbit {

// One update, in ticks; averages, so a dial that moves on one tick or the next is halfway.
struct UpdateTiming {
    double dialTicks;   // from setVelocity until the receive dial moves
    double updateTicks; // from setVelocity until the tuner waits again
};

struct RadioLatency {
    uint16_t type;
    UpdateTiming alone;       // the radio alone in its section
    UpdateTiming transceiver; // the section's receiver and transmitter (xcvr)
};

// One line per driver measured; a type not listed is taken as no delay.
inline constexpr RadioLatency radioLatencies[] = {
    {radioKenwood, {5, 4}, {1, 4}},    {radioTs790, {4, 3}, {1, 4}},
    {radioTs2000, {20, 19}, {18, 17}}, {radioFt847, {6, 6}, {7, 7}},
    {radioFt817, {8, 9}, {6, 10}},     {radioFt100, {51, 51}, {27, 27}},
    {radioIcom, {34, 49}, {19, 33}},   {radioIc821, {34, 49}, {26, 49}},
    {radioIc910, {34, 49}, {26, 49}},  {radioFt736, {1.5, 1}, {1.5, 1}},
};
// The same with QVFAST=1 in the tuner's environment, which takes every reply byte waiting and goes
// on as soon as a reply is whole, without waiting for the next tick.
inline constexpr RadioLatency fastLineLatencies[] = {
    {radioKenwood, {4, 3}, {4, 3}}, {radioTs790, {3, 2}, {3.5, 3}}, {radioTs2000, {1, 1}, {2, 1}},
    {radioFt847, {1, 1}, {2, 1}},   {radioFt817, {2, 2}, {2, 2}},   {radioFt100, {3, 3}, {1.6, 4}},
    {radioIcom, {8, 9}, {8, 11}},   {radioIc821, {8, 9}, {10, 17}}, {radioIc910, {8, 9}, {10, 17}},
    {radioFt736, {1, 0}, {1, 0}},
};
// The table for the station's line: QVFAST=1 in this program's environment, as in the tuner's.
std::span<const RadioLatency> stationLatencies();

// One update by a radio, alone or as the transceiver; nothing for a type not listed.
UpdateTiming updateTiming(const RadioConfig& radio,
                          std::span<const RadioLatency> table = radioLatencies);

// The lead for a section: its receiver's, which sets the dial the operator hears; the
// transmitter's when the section has no receiver. The ticks until the dial moves plus half the
// hold, in seconds of real time.
double leadSeconds(const ModeConfig& mode, std::span<const RadioLatency> table = radioLatencies);

} // namespace orbit
