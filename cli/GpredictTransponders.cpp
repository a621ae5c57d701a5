/*
 * Reads a transponder file of [title] sections and KEY=VALUE lines into entries, and takes a
 * catalog number from such a file's name. Each title opens a new entry, and the values after it go
 * into that entry until the next title. The first bad line stops the reading with an error that
 * names it, and the caller's entries then stay as they were.
 */
#include "cli/GpredictTransponders.h"

#include <charconv>

namespace {

constexpr std::string_view suffix = ".trsp";
constexpr uint64_t frequencyLimit = 1'000'000'000'000;

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The number must fill the whole text: "145.9" stops at the point and is refused, as are a sign,
// an empty text and a value too big for 64 bits. A value above the limit has already been stored
// in `out` when this returns false.
bool readWhole(std::string_view text, uint64_t limit, uint64_t& out) {
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && problem == std::errc{} && end == text.data() + text.size() &&
           out <= limit;
}

struct Key {
    std::string_view name;
    uint64_t FrequencyRange::*edge;
    FrequencyRange TransponderEntry::*range;
};

// Pairs of member pointers pick the field, so UP_HIGH writes entry.uplink.high.
constexpr Key frequencyKeys[] = {
    {"UP_LOW", &FrequencyRange::low, &TransponderEntry::uplink},
    {"UP_HIGH", &FrequencyRange::high, &TransponderEntry::uplink},
    {"DOWN_LOW", &FrequencyRange::low, &TransponderEntry::downlink},
    {"DOWN_HIGH", &FrequencyRange::high, &TransponderEntry::downlink},
};

// Empty when the line's key and value were taken, else what is wrong with them.
std::string takeValue(std::string_view key, std::string_view value, TransponderEntry& entry) {
    for (const Key& known : frequencyKeys) {
        if (key == known.name) {
            uint64_t& edge = entry.*known.range.*known.edge;
            return readWhole(value, frequencyLimit, edge)
                       ? ""
                       : std::string(key) + " is not a frequency in Hz";
        }
    }
    if (key == "MODE") {
        entry.mode = std::string(value);
    } else if (key == "INVERT") {
        if (value != "true" && value != "false") {
            return "INVERT is not true or false";
        }
        entry.invert = value == "true";
    }
    return {}; // BAUD, and keys of later versions, say nothing quint.cfg holds
}

} // namespace

// "dir/43017.trsp" gives 43017; 0 stands for no usable number, as with ".trsp", "43017a.trsp" or
// digits beyond 32 bits.
uint32_t trspCatalogNumber(std::string_view fileName) {
    const size_t slash = fileName.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) {
        return 0;
    }
    name.remove_suffix(suffix.size());
    uint32_t number = 0;
    const auto [end, problem] = std::from_chars(name.data(), name.data() + name.size(), number);
    return problem == std::errc{} && end == name.data() + name.size() ? number : 0;
}

bool readGpredictTransponders(std::string_view text, uint32_t catalogNumber,
                              std::vector<TransponderEntry>& entries, std::string& error) {
    // Collected apart from `entries`, so a failure on a late line leaves no half-read file behind.
    std::vector<TransponderEntry> read;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Without a final newline the rest is dropped whole, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::string problem;
        // Both brackets must be there, so the line has at least two characters and the size below
        // cannot wrap; "[]" gives an empty description.
        if (line.front() == '[' && line.back() == ']') {
            TransponderEntry entry;
            entry.description = std::string(line.substr(1, line.size() - 2));
            entry.label = "[" + entry.description + "]";
            entry.catalogNumber = catalogNumber;
            read.push_back(std::move(entry));
        } else if (line.find('=') == std::string_view::npos) {
            problem = "neither a [title] nor KEY=VALUE";
        } else if (read.empty()) {
            problem = "a value before the first [title]";
        } else {
            // Splits at the first '=', so a value may contain more of them.
            const size_t equals = line.find('=');
            problem = takeValue(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)),
                                read.back());
        }
        if (!problem.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + problem;
            return false;
        }
    }
    entries.insert(entries.end(), read.begin(), read.end());
    return true;
}
