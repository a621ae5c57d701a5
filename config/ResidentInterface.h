// What quint, quinttsr and the orbit driver agree on about each other's software interrupts:
// where each lives by default, the environment variables that move it, and the signature an
// owner carries in its entry record.
#pragma once

#include <cstdint>

inline constexpr uint16_t defaultApiInterrupt = 0x64;
inline constexpr uint16_t defaultOrbitInterrupt = 0x63;

// Both signatures sit this far past the vector's target.
inline constexpr uint16_t signatureOffset = 10;
inline constexpr const char* apiSignature = "RadioDRV";
inline constexpr const char* orbitSignature = "RotorDRV+OrbitDRV";

// A velocity the radio API takes: finite and below 1e-4 in magnitude (30 km/s, beyond any Earth
// satellite). Anything else is a fault of the caller; it would move the radios far off the
// satellite, or to an infinite or negative frequency.
inline constexpr double velocityLimit = 1e-4;
bool isSatelliteVelocity(double v);

// The variable read as hexadecimal (text that is none gives 0), or `fallback` when it is not set
// or empty.
uint16_t hexadecimalVariable(const char* name, uint16_t fallback);

// 1 when the bytes at the vector's target plus `offset` are the signature's characters (without
// its terminating zero), else 0.
uint16_t hasSignature(uint8_t interruptNumber, uint16_t offset, const char* signature);
