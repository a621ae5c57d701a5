// orbitdrv track: follows one pass of a satellite and feeds the resident tuner, as a tracking
// program does. Ten seconds of real time before the satellite rises above the minimum elevation
// it announces it through the orbit interrupt (select with its name as quint.cfg knows it, then
// tuning on), so that the tuner is ready when the pass begins; it feeds the radio API a velocity
// on every timer tick while the satellite is up, and switches tuning off when it sets.
//
// The velocity fed is the one for the moment the tuner's commands reach the radio: the lead
// (by default that of the section's radio types) ahead of the tick. Time runs from the clock's
// start at its rate, counted in timer ticks, so that a pass can be tried at any hour; each
// velocity is that of the tick the clock is at when it is fed.
#pragma once

#include "orbit/OrbitOptions.h"

namespace orbit {

// Asked between ticks whether the program is to stop (a signal on the host).
using StopRequested = bool (*)();

// 0 once the pass is over; 1 after a message when something refused it or it was stopped
// (tuning is switched off then too).
int track(const OrbitOptions& options, StopRequested stopRequested);

} // namespace orbit
