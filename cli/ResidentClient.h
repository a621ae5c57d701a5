// The commands of quint that start or call the resident tuner.
#pragma once

#include <cstdint>

// Every command word whose first character is not v, l or m.
void residentCommand(int argc, const char* const* argv, uint16_t interruptNumber);
void loadCommand(uint16_t interruptNumber);
