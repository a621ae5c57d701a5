// quinttsr's entry: the start-up that hooks the radio API, the orbit driver's interrupt and the
// user timer tick, and the three handlers behind them. Each hooked software interrupt points at
// an entry record that other programs read to recognise the owner.
#pragma once

#include <cstdint>

namespace resident {

inline constexpr const char* softwareVersion = "1.10";

// Static construction: the tuner halts in the program's exit processing.
void registerExitActions();

// Reads QVRAD and QVORB and hooks the API, the orbit driver's interrupt (unless QVORB is 0) and
// the user timer tick. 0 when installed; otherwise the exit code (api::apiInterruptInUse or
// api::noOrbitDriver), with nothing changed.
uint8_t install();

// One line to the event log on why install() refused with `code`.
void reportRefusal(uint8_t code);

// Leaving residence (the host can stop a resident): halts the tuner and puts back every vector
// that is still this program's as it was found.
void uninstall();

} // namespace resident
