#include "cli/ElementNames.h"

#include <vector>

namespace {

// The letters of Alpha-5 for 10 to 33: I and O are left out, as they read like 1 and 0.
constexpr std::string_view alpha5Letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\v\f");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\v\f") - first + 1);
}

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

bool startsSetLine(std::string_view line, char number) {
    return line.size() >= 2 && line[0] == number && line[1] == ' ';
}

} // namespace

bool elementCatalogNumber(std::string_view line1, uint32_t& number) {
    if (line1.size() < 7) {
        return false;
    }
    std::string_view field = line1.substr(2, 5);
    uint32_t value = 0;
    const size_t letter = alpha5Letters.find(field[0]);
    if (letter != std::string_view::npos) {
        value = static_cast<uint32_t>(letter) + 10;
        field.remove_prefix(1);
    } else {
        while (field.size() > 1 && field[0] == ' ') {
            field.remove_prefix(1); // leading blanks pad a short number
        }
    }
    for (const char c : field) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    number = value;
    return true;
}

bool readElementNames(std::string_view text, ElementNames& names, std::string& error) {
    const std::vector<std::string_view> lines = linesOf(text);
    std::string_view name;
    bool anySet = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!startsSetLine(lines[i], '1') || i + 1 >= lines.size() ||
            !startsSetLine(lines[i + 1], '2')) {
            name = trimmed(lines[i]);
            continue;
        }
        uint32_t number = 0;
        if (!elementCatalogNumber(lines[i], number)) {
            error = "line " + std::to_string(i + 1) + ": no catalog number in columns 3-7";
            return false;
        }
        if (!name.empty()) {
            names.emplace(number, std::string(name));
        }
        anySet = true;
        name = {};
        ++i; // line 2
    }
    if (!anySet) {
        error = "no two- or three-line element sets in it";
        return false;
    }
    return true;
}
