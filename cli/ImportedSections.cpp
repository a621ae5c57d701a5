/*
 * Checks each transponder entry and writes it as a section under its satellite, keeping the text
 * in memory until text() joins it. add() refuses an entry before it touches any satellite, so a
 * satellite's heading is never left without a section. Past the checks, satelliteOf finds or
 * creates the satellite and addSection picks a mode name unused there and appends the lines.
 * Frequencies travel as twice their value in Hz until megahertz() prints them.
 */
#include "cli/ImportedSections.h"

#include "config/ConfigParser.h"
#include "config/ConfigText.h"
#include "config/LineReader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cctype>

namespace {

constexpr size_t lineLength = LineReader::lineLength;
constexpr size_t nameLength = ConfigParser::nameLength;
constexpr size_t modeNameLength = ConfigParser::modeNameLength;

struct ModeWord {
    std::string_view given; // as the community's files write it, compared ignoring case
    const char* word;       // quint.cfg's
};

// A linear passband is worked in upper sideband unless it says otherwise.
constexpr ModeWord modeWords[] = {
    {"LSB", "lsb"}, {"USB", "usb"}, {"SSB", "usb"}, {"CW", "cw"},
    {"FM", "fm"},   {"AM", "am"},   {"FSK", "fsk"},
};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Null for a mode that is not in the table. The frequency lines then carry no mode word, and
// addSection says so in a comment if the file gave a mode.
const char* modeWordOf(std::string_view mode) {
    for (const ModeWord& known : modeWords) {
        if (sameIgnoringCase(known.given, mode)) {
            return known.word;
        }
    }
    return nullptr;
}

// A name quint.cfg and quint.sel read back whole: one token, not cut, not a comment.
bool isSectionName(const std::string& name) {
    // Bytes above ASCII fail whether char is signed or not: they are either negative or not below
    // 0x7F.
    return !name.empty() && name.size() <= nameLength && name.front() != ';' &&
           std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// Text from a file as a comment line: control characters would end the line or reach the
// operator's terminal, so they become blanks; cut at a character's start to the line's length.
std::string commentLine(const std::string& text) {
    std::string line = "; ";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        line += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    if (line.size() > lineLength) {
        size_t cut = lineLength;
        // line[cut] is the first byte to be dropped. If it continues a character, the cut moves
        // back to that character's first byte, so the whole character goes and no half of it
        // stays.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        line.resize(cut);
    }
    return line + "\n";
}

// Megahertz from twice the frequency in Hz, exact to the half hertz that a centre can hold.
std::string megahertz(int64_t doubleHertz) {
    const bool negative = doubleHertz < 0;
    // Negated as unsigned, since the lowest int64_t has no positive counterpart and negating it
    // directly would overflow.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(doubleHertz) : static_cast<uint64_t>(doubleHertz);
    // A doubled 291900000 is 145950000 Hz and prints as 145.950000; a doubled 291900001 gets the
    // digit 5 appended, 145.9500005.
    const uint64_t hertz = magnitude / 2;
    char digits[48];
    std::snprintf(digits, sizeof digits, "%s%" PRIu64 ".%06" PRIu64 "%s", negative ? "-" : "",
                  hertz / 1'000'000, hertz % 1'000'000, magnitude % 2 != 0 ? "5" : "");
    std::string text(digits);
    // At least the three decimals of a kilohertz.
    const std::size_t point = text.find('.');
    // In 145.950000 the point is at index 3, so zeros are dropped while the text is longer than 7
    // characters, which leaves 145.950. A digit other than zero stops it earlier.
    while (text.size() > point + 4 && text.back() == '0') {
        text.pop_back();
    }
    return text;
}

std::string withMode(std::string line, const char* word) {
    return word ? line + " " + word : line;
}

bool mentionsBeacon(const std::string& description) {
    std::string lower(description);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("beacon") != std::string::npos;
}

// The first letters and digits of the file's mode, as the start of a transponder mode name.
std::string modeNameBase(const TransponderEntry& entry) {
    // Punctuation and blanks are dropped because the name must be one token. Stopping one short of
    // the limit leaves room for the single digit that addSection may append.
    std::string base;
    for (const char c : entry.mode) {
        if (std::isalnum(static_cast<unsigned char>(c)) && base.size() < modeNameLength - 1) {
            base += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    if (base.empty()) {
        // The file gave no usable letter or digit, so the name tells only the direction: TX for a
        // downlink alone, RPT when there is an uplink too.
        base = entry.downlinkOnly || !entry.uplink.given() ? "TX" : "RPT";
    }
    return base;
}

// Gives the reason for refusing the entry, or an empty string. The uplink of a downlink-only entry
// is not looked at, as add() writes no uplink for it.
std::string reversedEdges(const TransponderEntry& entry) {
    if (entry.downlink.isReversed()) {
        return "its downlink's upper edge is below its lower edge";
    }
    if (!entry.downlinkOnly && entry.uplink.isReversed()) {
        return "its uplink's upper edge is below its lower edge";
    }
    return {};
}

} // namespace

// Uses the element file's name only if it is a single token that no earlier satellite holds under
// config::sameName; otherwise the catalog number serves. It must run before the new satellite is
// stored, or the name would be compared with itself.
std::string ImportedSections::satelliteName(uint32_t catalogNumber) const {
    const auto named = names.find(catalogNumber);
    if (named != names.end() && isSectionName(named->second) &&
        std::none_of(satellites.begin(), satellites.end(), [&](const Satellite& other) {
            return config::sameName(other.name.c_str(), named->second.c_str());
        })) {
        return named->second;
    }
    return std::to_string(catalogNumber);
}

// The reference points into the vector and is good only until another satellite is added, so use
// it at once, as add() does.
ImportedSections::Satellite& ImportedSections::satelliteOf(uint32_t catalogNumber) {
    for (Satellite& satellite : satellites) {
        if (satellite.catalogNumber == catalogNumber) {
            return satellite;
        }
    }
    Satellite satellite{catalogNumber, satelliteName(catalogNumber), {}, {}};
    const std::string number = std::to_string(catalogNumber);
    const auto named = names.find(catalogNumber);
    if (named == names.end()) {
        // Three headings: no name known, the known name used, or the known name given beside the
        // number that replaced it.
        satellite.lines = commentLine("catalog number " + number);
    } else if (satellite.name == named->second) {
        satellite.lines = commentLine(named->second + ", catalog number " + number);
    } else {
        // orbitdrv announces the element file's name unless told another.
        satellite.lines = commentLine(named->second + ", catalog number " + number +
                                      ": orbitdrv track --as " + number);
    }
    satellites.push_back(std::move(satellite));
    return satellites.back();
}

void ImportedSections::addSection(Satellite& satellite, const TransponderEntry& entry,
                                  const std::string& base,
                                  const std::vector<std::string>& frequencyLines) {
    // A second LIN on the same satellite becomes LIN2, a third LIN3. Each try starts from base
    // again, so the numbers do not pile up, and base is cut where needed to keep the name within
    // modeNameLength.
    std::string modeName = base;
    for (int n = 2; std::any_of(satellite.modeNames.begin(), satellite.modeNames.end(),
                                [&](const std::string& taken) { return taken == modeName; });
         ++n) {
        const std::string number = std::to_string(n);
        modeName = base.substr(0, modeNameLength - number.size()) + number;
    }
    satellite.modeNames.push_back(modeName);
    std::string& lines = satellite.lines;
    lines += "\n";
    // The comments go above the satellite line and the frequency lines below it, so that each
    // section reads as one block after its blank line.
    if (!entry.description.empty()) {
        lines += commentLine(entry.description);
    }
    if (!entry.mode.empty() && !modeWordOf(entry.mode)) {
        lines += commentLine(entry.mode + ": no mode of quint.cfg, the radios keep theirs");
    }
    lines += "satellite " + satellite.name + " " + modeName + "\n";
    for (const std::string& line : frequencyLines) {
        lines += line + "\n";
    }
}

// The tests run in order and the first that fails gives the reason. Nothing is stored until all
// that apply have passed, so a refused entry leaves no trace in text().
std::string ImportedSections::add(const TransponderEntry& entry) {
    if (!entry.withdrawn.empty()) {
        return entry.withdrawn;
    }
    if (entry.catalogNumber == 0) {
        return "no catalog number";
    }
    if (!entry.downlink.given()) {
        return entry.uplink.given() ? "no downlink frequency" : "no frequency";
    }
    if (std::string reversed = reversedEdges(entry); !reversed.empty()) {
        return reversed;
    }
    const char* word = modeWordOf(entry.mode);
    const auto downlink = static_cast<int64_t>(entry.downlink.doubleCentre());
    const auto uplink = static_cast<int64_t>(entry.uplink.doubleCentre());
    if (entry.downlinkOnly || !entry.uplink.given()) {
        // The two keywords differ only by the description: a one-way entry whose text mentions a
        // beacon, in any case, is written as one.
        const char* keyword = mentionsBeacon(entry.description) ? "beacon " : "downlink ";
        addSection(satelliteOf(entry.catalogNumber), entry, modeNameBase(entry),
                   {withMode(keyword + megahertz(downlink), word)});
        return {};
    }
    // One offset cannot tie a range of frequencies to a single one, so a mixed pair is refused.
    if (entry.downlink.isPassband() != entry.uplink.isPassband()) {
        return "a passband on one end and a single frequency on the other";
    }
    // An inverting transponder keeps the sum of uplink and downlink constant, any other their
    // difference. With centres of 145.950 up and 435.850 down the line says 581.800 invert, or
    // -289.900 without inversion. Both terms are doubled, and megahertz() halves the result.
    if (entry.downlink.isPassband()) {
        // The receiver starts at the passband's centre; the uplink follows its dial.
        const std::string transponder =
            entry.invert ? "transponder " + megahertz(uplink + downlink) + " invert"
                         : "transponder " + megahertz(uplink - downlink);
        addSection(satelliteOf(entry.catalogNumber), entry, "LIN",
                   {transponder, withMode("downlink " + megahertz(downlink), word)});
        return {};
    }
    addSection(satelliteOf(entry.catalogNumber), entry, modeNameBase(entry),
               {withMode("uplink " + megahertz(uplink), word),
                withMode("downlink " + megahertz(downlink), word)});
    return {};
}

// Sections of one satellite already hold their own blank lines; one more is put between
// satellites. Empty when no entry was accepted.
std::string ImportedSections::text() const {
    std::string text;
    for (const Satellite& satellite : satellites) {
        text += (text.empty() ? "" : "\n") + satellite.lines;
    }
    return text;
}
