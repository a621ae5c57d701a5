/*
 * Reads two-line element sets: finds or lists them in a file's text, and checks and converts the
 * fixed columns of a set. The file is split into views of its lines, whose indexes give the line
 * numbers for messages. findElements locates a set by name or number and readSetAt passes its two
 * lines to parseElements, which checks both frames before it reads any column. Field readers
 * return false on bad text, and the line readers turn that into an ElementError naming the field.
 * The views point into the caller's text, which has to outlive them.
 */
#include "elements/TwoLineElements.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace orbit {

namespace {

// Columns in an element line; the last one is the checksum digit.
constexpr size_t lineLength = 69;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Columns are counted from 1, as the format gives them.
std::string_view columns(std::string_view line, size_t first, size_t last) {
    return line.substr(first - 1, last - first + 1);
}

// Also removes line ends and other white space, not just blanks.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// A decimal number with an optional sign and at most one point; blanks only around it.
bool readDecimal(std::string_view field, double& value) {
    // The characters are checked before strtod sees them, because strtod would also take
    // exponents, hexadecimal and "inf", and would ignore anything after the number.
    const std::string_view text = trimmed(field);
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) {
        return false;
    }
    // strtod needs a terminated string, which a view into the file is not.
    const std::string copy(text);
    value = std::strtod(copy.c_str(), nullptr);
    return true;
}

// There is no overflow test: callers keep the field short, at most nine digits, and 999999999 fits
// in 32 bits.
bool readUnsigned(std::string_view field, uint32_t& value) {
    const std::string_view text = trimmed(field);
    if (text.empty()) {
        return false;
    }
    value = 0;
    for (char c : text) {
        if (!isDigit(c)) {
            return false;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return true;
}

// Five digits, or the letter and four digits of a number above 99999: A0000 is 100000, Z9999
// 339999, I and O left out as too like 1 and 0.
bool readCatalogNumber(std::string_view field, uint32_t& value) {
    constexpr std::string_view letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    const size_t letter = letters.find(field[0]);
    if (letter == std::string_view::npos) {
        return readUnsigned(field, value);
    }
    uint32_t low = 0;
    // readUnsigned ignores blanks around the digits, so the size test is what insists on all four.
    if (!readUnsigned(field.substr(1), low) || trimmed(field.substr(1)).size() != 4) {
        return false;
    }
    value = static_cast<uint32_t>(letter + 10) * 10000 + low;
    return true;
}

// A number with an assumed leading point and a power of ten: " 12345-4" is 0.12345e-4.
bool readExponential(std::string_view field, double& value) {
    const char sign = field[0];
    if (sign != ' ' && sign != '-' && sign != '+') {
        return false;
    }
    const char exponentSign = field[6];
    if ((exponentSign != '-' && exponentSign != '+') || !isDigit(field[7])) {
        return false;
    }
    double mantissa = 0;
    const std::string_view digits = trimmed(field.substr(1, 5));
    for (char c : digits) {
        if (!isDigit(c)) {
            return false;
        }
    }
    // A blank mantissa counts as zero.
    mantissa = digits.empty() ? 0.0 : std::strtod(("0." + std::string(digits)).c_str(), nullptr);
    const int exponent = (exponentSign == '-' ? -1 : 1) * (field[7] - '0');
    value = (sign == '-' ? -mantissa : mantissa) * std::pow(10.0, exponent);
    return true;
}

// Digits only, read after an assumed leading point ("1859667" is 0.1859667).
bool readFraction(std::string_view field, double& value) {
    for (char c : field) {
        if (!isDigit(c) && c != ' ') {
            return false;
        }
    }
    const std::string_view digits = trimmed(field);
    // A blank between digits is refused; blanks at the ends were trimmed. The result is below 1
    // whatever the digits are.
    if (digits.empty() || digits.find(' ') != std::string_view::npos) {
        return false;
    }
    value = std::strtod(("0." + std::string(digits)).c_str(), nullptr);
    return true;
}

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    return line;
}

// The length is checked first, since this and the line readers index fixed columns up to 69
// without testing again. An empty ElementError means the line is in order.
ElementError checkFrame(std::string_view line, char number, int index, Checksum checksum) {
    if (line.size() < lineLength || line.size() > maxLineLength) {
        return {index, "line length"};
    }
    if (line[0] != number || line[1] != ' ') {
        return {index, "line number"};
    }
    if (checksum == Checksum::required &&
        (!isDigit(line[lineLength - 1]) || line[lineLength - 1] - '0' != lineChecksum(line))) {
        return {index, "checksum"};
    }
    return {};
}

ElementError readFirstLine(std::string_view line, TwoLineElements& out) {
    uint32_t year = 0;
    if (!readCatalogNumber(columns(line, 3, 7), out.catalogNumber)) {
        return {1, "catalog number"};
    }
    const std::string_view yearField = columns(line, 19, 20);
    // Both characters must be digits, because readUnsigned would trim a blank and read " 7" as the
    // year 7.
    if (!isDigit(yearField[0]) || !isDigit(yearField[1]) || !readUnsigned(yearField, year)) {
        return {1, "epoch year"};
    }
    // Two-digit years: 57 to 99 are the 1900s, the first satellites' time.
    out.epochYear = static_cast<int>(year < 57 ? 2000 + year : 1900 + year);
    // Day 1.0 is the start of 1 January, and the last day of a leap year runs from 366.0 up to
    // just below 367.
    if (!readDecimal(columns(line, 21, 32), out.epochDay) || out.epochDay < 1.0 ||
        out.epochDay >= 367.0) {
        return {1, "epoch day"};
    }
    if (!readDecimal(columns(line, 34, 43), out.ndot)) {
        return {1, "first derivative of mean motion"};
    }
    if (!readExponential(columns(line, 45, 52), out.nddot)) {
        return {1, "second derivative of mean motion"};
    }
    if (!readExponential(columns(line, 54, 61), out.bstar)) {
        return {1, "drag term"};
    }
    return {};
}

// Both ends are allowed, so 360 degrees passes as well as 0.
bool readAngle(std::string_view field, double limit, double& value) {
    return readDecimal(field, value) && value >= 0.0 && value <= limit;
}

ElementError readSecondLine(std::string_view line, TwoLineElements& out) {
    uint32_t catalogNumber = 0;
    // The number has to equal the one readFirstLine stored, so two lines from different satellites
    // are not joined; readFirstLine must therefore run first.
    if (!readCatalogNumber(columns(line, 3, 7), catalogNumber) ||
        catalogNumber != out.catalogNumber) {
        return {2, "catalog number"};
    }
    if (!readAngle(columns(line, 9, 16), 180.0, out.inclination)) {
        return {2, "inclination"};
    }
    if (!readAngle(columns(line, 18, 25), 360.0, out.node)) {
        return {2, "right ascension of the ascending node"};
    }
    if (!readFraction(columns(line, 27, 33), out.eccentricity)) {
        return {2, "eccentricity"};
    }
    if (!readAngle(columns(line, 35, 42), 360.0, out.argumentOfPerigee)) {
        return {2, "argument of perigee"};
    }
    if (!readAngle(columns(line, 44, 51), 360.0, out.meanAnomaly)) {
        return {2, "mean anomaly"};
    }
    if (!readDecimal(columns(line, 53, 63), out.meanMotion) || out.meanMotion <= 0.0) {
        return {2, "mean motion"};
    }
    return {};
}

// Blank lines are kept so that index i is line i + 1 of the file. A line feed at the very end adds
// no extra line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(withoutLineEnd(text.substr(0, end)));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Seven characters are enough to read the catalog number in columns 3 to 7; the full length is
// left to checkFrame.
bool looksLikeElementLine(std::string_view line) {
    return line.size() >= 7 && (line[0] == '1' || line[0] == '2') && line[1] == ' ';
}

// A set's name line, blanks trimmed; empty when the set has none.
std::string_view nameLineOf(const std::vector<std::string_view>& lines, size_t firstLine) {
    // The line before a set is its name unless it looks like an element line, which would belong
    // to the set before it.
    return firstLine > 0 && !looksLikeElementLine(lines[firstLine - 1])
               ? trimmed(lines[firstLine - 1])
               : std::string_view();
}

// A set's name: its name line, or its number when the set has none.
std::string nameOfSet(const std::vector<std::string_view>& lines, size_t firstLine,
                      uint32_t number) {
    const std::string_view name = nameLineOf(lines, firstLine);
    return name.empty() ? std::to_string(number) : std::string(name);
}

// Reads the set whose line 1 is the file's line `firstLine` (from 0).
ElementSearch readSetAt(const std::vector<std::string_view>& lines, size_t firstLine,
                        std::string name, TwoLineElements& out) {
    ElementSearch search;
    if (firstLine + 1 >= lines.size()) {
        search.outcome = ElementSearch::Outcome::badLines;
        search.lineNumber = static_cast<int>(lines.size()) + 1;
        search.error = {firstLine >= lines.size() ? 1 : 2, "missing line"};
        return search;
    }
    TwoLineElements read;
    read.name = std::move(name);
    search.error = parseElements(lines[firstLine], lines[firstLine + 1], read);
    if (search.error) {
        search.outcome = ElementSearch::Outcome::badLines;
        search.lineNumber = static_cast<int>(firstLine) + search.error.line;
        return search;
    }
    out = read;
    search.outcome = ElementSearch::Outcome::found;
    return search;
}

} // namespace

// Ignores case and the white space around both names; blanks inside a name have to match.
bool sameSatelliteName(std::string_view a, std::string_view b) {
    a = trimmed(a);
    b = trimmed(b);
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Nine digits are the most that readUnsigned can take without a risk of overflow.
bool readCatalogDigits(std::string_view text, uint32_t& number) {
    return trimmed(text).size() <= 9 && readUnsigned(text, number);
}

// Sums the first 68 columns, a digit by its value and a minus sign as 1, other characters as
// nothing, and keeps the last digit: "1 25-3" gives 1 + 2 + 5 + 1 + 3 = 12, so 2.
int lineChecksum(std::string_view line) {
    int sum = 0;
    for (size_t i = 0; i < lineLength - 1 && i < line.size(); ++i) {
        if (isDigit(line[i])) {
            sum += line[i] - '0';
        } else if (line[i] == '-') {
            sum += 1;
        }
    }
    return sum % 10;
}

// The name comes from the caller through out and is carried over; the rest of out is replaced only
// when both lines are good.
ElementError parseElements(std::string_view line1, std::string_view line2, TwoLineElements& out,
                           Checksum checksum) {
    line1 = withoutLineEnd(line1);
    line2 = withoutLineEnd(line2);
    TwoLineElements read;
    read.name = out.name;
    if (ElementError e = checkFrame(line1, '1', 1, checksum)) {
        return e;
    }
    if (ElementError e = checkFrame(line2, '2', 2, checksum)) {
        return e;
    }
    if (ElementError e = readFirstLine(line1, read)) {
        return e;
    }
    if (ElementError e = readSecondLine(line2, read)) {
        return e;
    }
    out = read;
    return {};
}

double epochDays1950(const TwoLineElements& elements) {
    // Julian day of 0 January of the epoch's year, less that of 1950 January 0.0.
    // The Julian date is summed first, as the element sets' own reference software does: the
    // rounding of that sum moves a highly eccentric orbit by millimetres.
    const int y = elements.epochYear;
    const double january0 = 367.0 * y - std::floor(7.0 * y / 4.0) + 30.0 + 1721013.5;
    const double day = std::floor(elements.epochDay);
    // For day 355.5 of 2026, january0 is 2461040.5, the Julian date is 2461396.0 and the result is
    // 28114.5.
    return (january0 + day + (elements.epochDay - day)) - 2433281.5;
}

ElementSearch findElements(std::string_view fileText, std::string_view name, TwoLineElements& out) {
    const std::vector<std::string_view> lines = splitLines(fileText);
    const std::string_view wanted = trimmed(name);
    uint32_t wantedNumber = 0;
    const bool byNumber = readCatalogDigits(wanted, wantedNumber);
    // An empty name is kept out of the loop, since it would match the first blank line. The first
    // match in the file decides, even if its set turns out to be bad.
    for (size_t i = 0; i < lines.size() && !wanted.empty(); ++i) {
        if (sameSatelliteName(lines[i], wanted)) {
            return readSetAt(lines, i + 1, std::string(trimmed(lines[i])), out);
        }
        uint32_t number = 0;
        if (byNumber && lines[i][0] == '1' && looksLikeElementLine(lines[i]) &&
            readCatalogNumber(columns(lines[i], 3, 7), number) && number == wantedNumber) {
            return readSetAt(lines, i, nameOfSet(lines, i, number), out);
        }
    }
    return {};
}

bool listElementSets(std::string_view fileText, std::vector<NamedSet>& sets, int& badLine) {
    const std::vector<std::string_view> lines = splitLines(fileText);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i][0] != '1' || !looksLikeElementLine(lines[i]) || lines[i + 1][0] != '2' ||
            !looksLikeElementLine(lines[i + 1])) {
            continue;
        }
        NamedSet set;
        if (!readCatalogNumber(columns(lines[i], 3, 7), set.catalogNumber)) {
            badLine = static_cast<int>(i) + 1;
            return false;
        }
        set.name = nameLineOf(lines, i);
        sets.push_back(std::move(set));
        ++i; // its line 2
    }
    return true;
}

} // namespace orbit
