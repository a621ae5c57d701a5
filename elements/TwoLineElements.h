// Two-line element sets: the mean elements of one satellite at its epoch, read from the two
// 69-column lines of the element format, and found by name in a three-line element file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbit {

struct TwoLineElements {
    std::string name;           // the name line, blanks trimmed (empty when read without one)
    uint32_t catalogNumber = 0; // columns 3-7 of both lines
    int epochYear = 0;          // four digits
    double epochDay = 0;        // day of the year and its fraction, 1.0 = 1 January 0h
    double ndot = 0;            // first derivative of the mean motion / 2, rev/day^2
    double nddot = 0;           // second derivative / 6, rev/day^3
    double bstar = 0;           // drag term, 1/earth radii
    double inclination = 0;     // degrees
    double node = 0;            // right ascension of the ascending node, degrees
    double eccentricity = 0;
    double argumentOfPerigee = 0; // degrees
    double meanAnomaly = 0;       // degrees
    double meanMotion = 0;        // rev/day
};

// Where a line was refused: its number in the set (1 or 2) and the field.
struct ElementError {
    int line = 0;
    const char* field = nullptr;
    explicit operator bool() const { return field != nullptr; }
};

enum class Checksum { required, ignored };

// Past column 69 a line may carry notes (the verification set's times), never more than this.
inline constexpr size_t maxLineLength = 128;

// Reads lines 1 and 2 of a set. Columns past 69 are ignored up to `maxLineLength`, a longer
// line is refused; each field is checked for its characters, and the checksum digit when it is
// required. Catalog numbers above 99999 are read in their letter form (A0000 is 100000).
ElementError parseElements(std::string_view line1, std::string_view line2, TwoLineElements& out,
                           Checksum checksum = Checksum::required);

// The checksum of a line: the sum of its digits in columns 1 to 68, minus signs counting 1,
// modulo 10.
int lineChecksum(std::string_view line);

// Days since 1950 January 0.0 UTC, the time base of the propagator.
double epochDays1950(const TwoLineElements& elements);

// The outcome of a search of a three-line element file.
struct ElementSearch {
    enum class Outcome { found, notFound, badLines } outcome = Outcome::notFound;
    int lineNumber = 0; // the file's line that was refused
    ElementError error; // what was wrong with it
};

// Finds the set whose name line matches `name` (case ignored, surrounding blanks ignored), or
// whose catalog number `name` gives in digits, and reads it; a matching set with bad lines is
// reported, not skipped. A set without a name line (two-line sets) is named by its number.
ElementSearch findElements(std::string_view fileText, std::string_view name, TwoLineElements& out);

// Each set's catalog number and its name line (empty when the set has none), in the file's order.
// False, with the file's line at fault, when a line 1 holds no catalog number.
struct NamedSet {
    uint32_t catalogNumber = 0;
    std::string name;
};
bool listElementSets(std::string_view fileText, std::vector<NamedSet>& sets, int& badLine);

// The satellite's name as the operator gives it: the same letters ignoring case, blanks around.
bool sameSatelliteName(std::string_view a, std::string_view b);

// A catalog number written in one to nine digits, blanks around.
bool readCatalogDigits(std::string_view text, uint32_t& number);

} // namespace orbit
