// The software interrupt of the resident tuner's radio API.
#pragma once

#include <cstdint>

// QVRAD read as hexadecimal (text that is none gives 0), or 64h when it is not set.
uint16_t apiInterruptNumber();
