// Line noise, as RF in a radio's cable while transmitting gives: bytes drawn from every byte a
// Kenwood or CAT parser looks for, the same for the same seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// `length` bytes of noise; `seed` goes on, so that the next call gives other noise.
inline std::string lineNoise(std::size_t length, uint32_t& seed) {
    static constexpr char bytes[] = "0123456789;FAIFMDB? \t\x00\xff\x05\x88";
    std::string noise;
    for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.push_back(bytes[(seed >> 16) % (sizeof bytes - 1)]);
    }
    return noise;
}

} // namespace sim
