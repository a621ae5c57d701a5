// The commands of quint that start or call the resident tuner.
#pragma once

#include <cstdint>

// Every command word whose first character is not v, l or m. Each is true when it did what it
// says: false when the tuner is not loaded, refused, or the word is no command.
bool residentCommand(int argc, const char* const* argv, uint16_t interruptNumber);
bool loadCommand(uint16_t interruptNumber);
