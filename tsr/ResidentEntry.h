// quinttsr's entry: the start-up that hooks the radio API, the orbit driver's interrupt and the
// user timer tick, and the three handlers behind them. Each hooked software interrupt points at
// an entry record that other programs read to recognise the owner:
//
//   offset 0: 90h, 1: EAh, 2-5: the handler's address, 6-9: zero, 10: the signature, then a zero.
#pragma once

#include <cstdint>

namespace resident {

// Start-up exit codes.
inline constexpr uint8_t apiInterruptInUse = 1;
inline constexpr uint8_t noOrbitDriver = 2;

// Radio API functions (AH).
inline constexpr uint8_t setVelocityFunction = 0x03; // DS:DX: an 8-byte double
inline constexpr uint8_t selectFunction = 0x04;      // DS:DX: a NUL-terminated satellite name
inline constexpr uint8_t haltFunction = 0x05;
inline constexpr uint8_t statusFunction = 0x06;
inline constexpr uint8_t debugFunction = 0xFF;

// The orbit driver's functions (AH) that the hook acts on, and the one it calls.
inline constexpr uint8_t orbitSelectFunction = 0xFB; // DS:DX: a NUL-terminated satellite name
inline constexpr uint8_t orbitSwitchFunction = 0xFE; // AL: tuning on (nonzero) or off
inline constexpr uint8_t tunerSwitchFunction = 0xFD; // AL: whether the tuner can tune

inline constexpr const char* softwareVersion = "1.10";

// Static construction: the tuner halts in the program's exit processing.
void registerExitActions();

// Reads QVRAD and QVORB and hooks the API, the orbit driver's interrupt (unless QVORB is 0) and
// the user timer tick. 0 when installed; otherwise the exit code, with nothing changed.
uint8_t install();

// One line to the event log on why install() refused with `code`.
void reportRefusal(uint8_t code);

// Leaving residence (the host can stop a resident): halts the tuner and puts back every vector
// that is still this program's as it was found.
void uninstall();

} // namespace resident
