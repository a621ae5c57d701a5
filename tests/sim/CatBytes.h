// Hexadecimal spelling of raw bytes for the CAT simulators' tests: "00 00 00 00 03".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace cat {

inline std::string bytes(std::string_view hex) {
    std::string out;
    // Stopping one short of the end means a pair can always be read; a lone last digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); ++i) {
        if (hex[i] == ' ' || hex[i] == '|') {
            continue;
        }
        out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
        ++i;
    }
    return out;
}

inline std::string hex(std::string_view raw) {
    std::string out;
    for (const char c : raw) {
        char text[4];
        // Without the cast a negative char would be sign-extended: 0xFE would give FFFFFFFE, cut
        // to "FFF" by the buffer.
        std::snprintf(text, sizeof text, "%02X", static_cast<uint8_t>(c));
        if (!out.empty()) {
            out += ' ';
        }
        out += text;
    }
    return out;
}

} // namespace cat
