// What quint, quinttsr and the orbit driver agree on about each other's software interrupts: where
// each lives by default and the environment variables that move it, the functions each takes in
// AH, the tuner's start-up results and the velocities the radio API accepts.
#pragma once

#include <cstdint>
#include <string>

namespace api {

// Radio API functions (AH).
inline constexpr uint8_t setVelocityFunction = 0x03; // DS:DX: an 8-byte double
inline constexpr uint8_t selectFunction = 0x04;      // DS:DX: a NUL-terminated satellite name
inline constexpr uint8_t haltFunction = 0x05;
inline constexpr uint8_t statusFunction = 0x06;
// Answers an api::StationStatus into the caller's answer buffer; AX = the bytes answered, 0 when
// the buffer cannot hold the record.
inline constexpr uint8_t stationStatusFunction = 0x07;
inline constexpr uint8_t debugFunction = 0xFF;

// The orbit driver's functions (AH) that the tuner's hook acts on, and the one it calls.
inline constexpr uint8_t orbitSelectFunction = 0xFB; // DS:DX: a NUL-terminated satellite name
inline constexpr uint8_t orbitSwitchFunction = 0xFE; // AL: tuning on (nonzero) or off
inline constexpr uint8_t tunerSwitchFunction = 0xFD; // AL: whether the tuner can tune

// quinttsr's exit codes when it refuses to stay resident.
inline constexpr uint8_t apiInterruptInUse = 1;
inline constexpr uint8_t noOrbitDriver = 2;

inline constexpr uint16_t defaultApiInterrupt = 0x64;
inline constexpr uint16_t defaultOrbitInterrupt = 0x63;

// QVRAD and QVORB read as hexadecimal (text that is none gives 0), or the default when the
// variable is not set or empty. 16 bits are kept: QVORB's 0 (no orbit driver) is tested on them.
uint16_t apiInterruptNumber();
uint16_t orbitInterruptNumber();
// Why the variable `name` (QVRAD or QVORB) names no interrupt: its value is not hexadecimal 00
// to FF. Empty when it does, or is unset or empty (the default then).
std::string interruptVariableProblem(const char* name);
// The first of QVRAD's and QVORB's problems, or empty.
std::string interruptVariablesProblem();

// The vector an interrupt number names: its low 8 bits.
constexpr uint8_t vectorNumber(uint16_t interruptNumber) {
    return static_cast<uint8_t>(interruptNumber);
}

// A velocity the radio API takes: finite and below 1e-4 in magnitude (30 km/s, beyond any Earth
// satellite). Anything else is a fault of the caller; it would move the radios far off the
// satellite, or to an infinite or negative frequency.
inline constexpr double velocityLimit = 1e-4;
bool isSatelliteVelocity(double v);

} // namespace api
