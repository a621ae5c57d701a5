// The entry record at each hooked software interrupt's vector, by which other programs recognise
// the interrupt's owner:
//
//   offset 0: 90h (NOP), 1: EAh (far jump), 2-5: the jump's target, 6-9: zero,
//   10: the signature, then a zero.
#pragma once

#include "pc/Vector.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace api {

inline constexpr uint8_t nop = 0x90;
inline constexpr uint8_t farJump = 0xEA;
inline constexpr std::size_t jumpTargetOffset = 2;
inline constexpr uint16_t signatureOffset = 10;

inline constexpr char apiSignature[] = "RadioDRV";
// The tuner's hook in front of the orbit driver carries the driver's signature too, so that the
// interrupt still identifies as the orbit driver's.
inline constexpr char orbitSignature[] = "RotorDRV+OrbitDRV";

// `SignatureSize` counts the signature's terminating zero.
template <std::size_t SignatureSize>
using EntryRecord = std::array<uint8_t, signatureOffset + SignatureSize>;
using ApiEntryRecord = EntryRecord<sizeof apiSignature>;
using OrbitEntryRecord = EntryRecord<sizeof orbitSignature>;

// The record for `signature` whose jump goes to `handler`; without one the target is zero.
template <std::size_t SignatureSize>
EntryRecord<SignatureSize> entryRecord(const char (&signature)[SignatureSize],
                                       pc::Handler handler = nullptr) {
    EntryRecord<SignatureSize> record{};
    record[0] = nop;
    record[1] = farJump;
    // The jump's target as this machine knows it: the low 32 bits of the handler's address.
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handler));
    for (std::size_t i = 0; i < sizeof(address); ++i) {
        record[jumpTargetOffset + i] = static_cast<uint8_t>(address >> (8 * i));
    }
    std::copy_n(signature, SignatureSize - 1, record.begin() + signatureOffset);
    return record;
}

// 1 when the bytes at the vector's target plus `offset` are the signature's characters (without
// its terminating zero), else 0.
uint16_t hasSignature(uint8_t interruptNumber, uint16_t offset, const char* signature);

// Whether the record at the vector carries the tuner's, or the orbit driver's, signature.
bool hasApiSignature(uint8_t interruptNumber);
bool hasOrbitSignature(uint8_t interruptNumber);

} // namespace api
