// DOS's vector services and the software interrupt call, on the current machine.
//
// A vector between programs (see Machine::isShared) that a program sets to a handler of its
// own belongs to that program for every program of the same user, until it exits or sets the
// vector to something else. Other programs see it through getVector as a remote vector: they
// can read its entry record and call it. A vector whose owner has ended reads as null.
//
// A program serves its vectors where its foreground code could have called DOS: while it idles
// at its top level (not inside a hardware interrupt handler, and one call at a time), and while
// it waits for an interrupt call of its own to return, so that a chain of calls that comes back
// to it never deadlocks. A resident program serves them from its resident loop.
#pragma once

#include "pc/Registers.h"
#include "pc/Vector.h"

#include <cstdint>
#include <span>

namespace dos {

pc::Vector getVector(uint8_t n); // 35h
// A vector a program may take: null, and one between programs. Below 30h and at 70h-77h a PC's
// vectors hold the BIOS's, DOS's and the hardware's handlers, so they are never free.
bool isFreeForPrograms(uint8_t n);
void setVector(uint8_t n, const pc::Vector& vector); // 25h

// The bytes at a vector's target plus `offset` (an entry record's signature, say); zero where
// nothing is there.
void readVectorTarget(const pc::Vector& vector, uint16_t offset, std::span<uint8_t> out);

// INT n with the registers set, and the caller's data at DS:DX (at most pc::dataWindowSize
// bytes reach the handler). The registers come back as the handler left them. False when the
// vector is null or its owner is gone: nothing ran and the registers are unchanged. A function
// that answers a record writes it into `answer` (the rest of it reads as zero).
bool callInterrupt(uint8_t n, pc::Registers& regs, std::span<const uint8_t> data = {},
                   std::span<uint8_t> answer = {});

// Passes an interrupt on to a saved vector (the one a hook replaced), as a far jump to the
// previous handler does: the caller then sees the previous handler's results.
bool chainTo(const pc::Vector& previous, pc::Registers& regs, std::span<const uint8_t> data = {});

} // namespace dos
