// DOS's process services between programs: execute a child program and read its return code
// (4B00h, 4Dh), and terminate and stay resident (31h).
#pragma once

#include "pc/Dos.h"

#include <cstdint>
#include <span>

namespace dos {

// Termination types in the high byte of a return code.
inline constexpr uint16_t normalTermination = 0x0000;
inline constexpr uint16_t killedTermination = 0x0100; // ended by a signal (DOS: Ctrl-C)
inline constexpr uint16_t residentTermination = 0x0300;

inline constexpr uint16_t errorNotEnoughMemory = 8;
inline constexpr uint16_t errorBadFormat = 11;

// The exit code of a program whose vectors could not be offered to the other programs: it does
// not stay resident, since nobody could reach it.
inline constexpr uint8_t residenceRefused = 3;

// 4B00h: runs the program at `path` (no search of PATH) with `args` and this program's
// environment, and waits until it ends or stays resident. On failure `value` is the DOS error
// and errno the host's, so that the caller can print the system's text for it.
Result execute(const char* path, std::span<const char* const> args = {});

// 4Dh: the return code of the last child: the termination type in the high byte (00h normal,
// 03h resident) and its exit code in the low byte.
uint16_t returnCode();

// 31h: the program stays on as a background process detached from the terminal (its own
// session, standard streams closed) and serves its vectors and its interrupts from there; the
// program that started it gets 0300h | code, with every vector already in place. Set the vectors
// first, then call this as the last thing main does. When a vector could not be offered to the
// other programs the program ends instead, with `residenceRefused` (the reason is logged). SIGTERM,
// SIGINT or SIGHUP end the resident program through the normal exit (static destructors run, its
// vectors are given up).
[[noreturn]] void terminateAndStayResident(uint8_t code);

// True when another program started this one through `execute` and reads its return code; false
// when a person did (who gets no message but from this program itself).
bool startedByProgram();

// The full name of this program's own file, as DOS keeps it after the environment; empty when
// it cannot be had. A program finds the programs installed beside it from here.
const char* programPath();

} // namespace dos
