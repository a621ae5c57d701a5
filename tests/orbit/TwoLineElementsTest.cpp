/*
 * Changes two valid element lines a few columns at a time and checks what the parser and the
 * search by name give back. The parser's result counts as true when it holds an error, with the
 * line and the field at fault, and as false when the set was read. Because patched() remakes the
 * checksum after each change, a refusal comes from the field under test and not from the checksum.
 * The search tests join the same lines into file texts under names of their own.
 */
#include "elements/TwoLineElements.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using orbit::Checksum;
using orbit::ElementSearch;
using orbit::TwoLineElements;

// Valid as it stands: the digits of the first 68 columns, with each minus sign counted as 1, add
// up to 120, and the last digit of that is the 0 in column 69.
const std::string line1 = "1 25544U 98067A   26355.50000000  .00012000  00000-0  21500-3 0  9990";
// Mean motion and revolution number touch here: 15.50123456, then 59012, then the checksum 2. Only
// their columns tell them apart.
const std::string line2 = "2 25544  51.6390 112.4500 0006120  75.3000 284.8800 15.50123456590122";

// Column `column` (from 1) of a line replaced by `text`, the checksum made right again.
std::string patched(std::string line, size_t column, const std::string& text) {
    // The text replaces as many characters as it has, so the columns after it stay put and index
    // 68 is still the checksum.
    line.replace(column - 1, text.size(), text);
    line[68] = static_cast<char>('0' + orbit::lineChecksum(line));
    return line;
}

TEST(TwoLineElements, ReadsEveryFieldInItsUnits) {
    TwoLineElements e;
    // The carriage return of a DOS line end must not count as part of the line.
    ASSERT_FALSE(orbit::parseElements(line1, line2 + "\r", e));
    EXPECT_EQ(e.catalogNumber, 25544u);
    EXPECT_EQ(e.epochYear, 2026);
    EXPECT_DOUBLE_EQ(e.epochDay, 355.5);
    EXPECT_DOUBLE_EQ(e.ndot, 0.00012);
    EXPECT_DOUBLE_EQ(e.nddot, 0.0);
    // A decimal point is understood before the digits: 21500-3 is 0.21500 times ten to the power
    // -3. The eccentricity 0006120 is likewise 0.0006120.
    EXPECT_DOUBLE_EQ(e.bstar, 0.215e-3);
    EXPECT_DOUBLE_EQ(e.inclination, 51.639);
    EXPECT_DOUBLE_EQ(e.node, 112.45);
    EXPECT_DOUBLE_EQ(e.eccentricity, 0.000612);
    EXPECT_DOUBLE_EQ(e.argumentOfPerigee, 75.3);
    EXPECT_DOUBLE_EQ(e.meanAnomaly, 284.88);
    EXPECT_DOUBLE_EQ(e.meanMotion, 15.50123456);
}

TEST(TwoLineElements, ExponentialFieldsAndCenturies) {
    TwoLineElements e;
    // A negative drag term, a second derivative with a positive power, a 1900s epoch.
    ASSERT_FALSE(orbit::parseElements(
        patched(patched(patched(line1, 19, "80"), 45, " 12345+1"), 54, "-11606-4"), line2, e));
    // Two-digit years from 57 on belong to the 1900s, so 80 is 1980, while 56 below is the last
    // year of the 2000s.
    EXPECT_EQ(e.epochYear, 1980);
    EXPECT_DOUBLE_EQ(e.nddot, 1.2345);
    EXPECT_DOUBLE_EQ(e.bstar, -0.11606e-4);
    ASSERT_FALSE(orbit::parseElements(patched(line1, 19, "56"), line2, e));
    EXPECT_EQ(e.epochYear, 2056);
}

TEST(TwoLineElements, MalformedLinesNameTheLineAndField) {
    struct Case {
        std::string line1, line2;
        int line;
        const char* field;
    };
    // Changed by hand, since patched() would make the checksum right again.
    std::string wrongChecksum = line2;
    wrongChecksum[68] = '3';
    const Case cases[] = {
        {line1.substr(0, 60), line2, 1, "line length"},
        {line1, patched(line2, 1, "1"), 2, "line number"},
        {line1, wrongChecksum, 2, "checksum"},
        {patched(line1, 3, "25X44"), line2, 1, "catalog number"},
        {patched(line1, 19, " 6"), line2, 1, "epoch year"},
        {patched(line1, 21, "400.50000000"), line2, 1, "epoch day"},
        {patched(line1, 21, "355.5.000000"), line2, 1, "epoch day"},
        {patched(line1, 34, " .000A2000"), line2, 1, "first derivative of mean motion"},
        {patched(line1, 45, " 00000*0"), line2, 1, "second derivative of mean motion"},
        {patched(line1, 54, " 2150a-3"), line2, 1, "drag term"},
        {line1, patched(line2, 3, "25545"), 2, "catalog number"},
        {line1, patched(line2, 9, "191.6390"), 2, "inclination"},
        {line1, patched(line2, 18, "11x.4500"), 2, "right ascension of the ascending node"},
        {line1, patched(line2, 27, "00-6120"), 2, "eccentricity"},
        {line1, patched(line2, 35, "        "), 2, "argument of perigee"},
        {line1, patched(line2, 44, "-84.8800"), 2, "mean anomaly"},
        {line1, patched(line2, 53, " 0.00000000"), 2, "mean motion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TwoLineElements e;
        // Neither line holds this value, so a mean motion stored before the refusal would show.
        e.meanMotion = 7.0;
        const orbit::ElementError error = orbit::parseElements(c.line1, c.line2, e);
        ASSERT_TRUE(error);
        EXPECT_EQ(error.line, c.line);
        EXPECT_STREQ(error.field, c.field);
        EXPECT_EQ(e.meanMotion, 7.0) << "a refused set leaves the elements alone";
    }
}

TEST(TwoLineElements, CatalogNumbersAboveFiveDigitsTakeALetter) {
    struct Case {
        const char* field;
        uint32_t number; // 0: refused
    };
    const Case cases[] = {
        {"00005", 5},      {"99999", 99999},  {"A0000", 100000}, {"H9999", 179999},
        {"J0000", 180000}, {"N9999", 229999}, {"P0000", 230000}, {"Z9999", 339999},
        {"I0000", 0},      {"O0000", 0},      {"a0000", 0},      {"A 123", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TwoLineElements e;
        // Both lines get the number, or the set would be refused because they disagree.
        const orbit::ElementError error =
            orbit::parseElements(patched(line1, 3, c.field), patched(line2, 3, c.field), e);
        if (c.number == 0) {
            EXPECT_STREQ(error.field, "catalog number");
        } else {
            EXPECT_FALSE(error);
            EXPECT_EQ(e.catalogNumber, c.number);
        }
    }
}

TEST(TwoLineElements, ChecksumCanBeIgnoredForReferenceSets) {
    std::string wrong = line1;
    wrong[68] = '5';
    TwoLineElements e;
    EXPECT_TRUE(orbit::parseElements(wrong, line2, e));
    EXPECT_FALSE(orbit::parseElements(wrong, line2, e, Checksum::ignored));
}

TEST(TwoLineElements, FindsTheSetByNameIgnoringCaseAndBlanks) {
    // Both sets hold the same lines, so only the name tells them apart.
    const std::string file = "AO-07\n" + line1 + "\n" + line2 + "\n" + "  ISS (ZARYA)  \r\n" +
                             line1 + "\r\n" + line2 + "\r\n";
    TwoLineElements e;
    ElementSearch found = orbit::findElements(file, " iss (zarya)", e);
    EXPECT_EQ(found.outcome, ElementSearch::Outcome::found);
    // The name stored is the file's own, trimmed but with its capitals, not the one asked for.
    EXPECT_EQ(e.name, "ISS (ZARYA)");
    EXPECT_EQ(orbit::findElements(file, "ISS", e).outcome, ElementSearch::Outcome::notFound);
    EXPECT_EQ(orbit::findElements(file, "", e).outcome, ElementSearch::Outcome::notFound);
}

TEST(TwoLineElements, ABadSetForTheNameIsReportedWithItsFileLine) {
    const std::string bad = patched(line2, 27, "00-6120");
    const std::string file = "# elements\nISS\n" + line1 + "\n" + bad + "\nSHORT\n" + line1 + "\n";
    TwoLineElements e;
    ElementSearch search = orbit::findElements(file, "ISS", e);
    EXPECT_EQ(search.outcome, ElementSearch::Outcome::badLines);
    EXPECT_EQ(search.lineNumber, 4);
    EXPECT_STREQ(search.error.field, "eccentricity");

    search = orbit::findElements(file, "short", e);
    EXPECT_EQ(search.outcome, ElementSearch::Outcome::badLines);
    EXPECT_STREQ(search.error.field, "missing line");
}

TEST(TwoLineElements, EpochCountsDaysFrom1950) {
    TwoLineElements e;
    e.epochYear = 1950;
    e.epochDay = 1.0;
    EXPECT_DOUBLE_EQ(orbit::epochDays1950(e), 1.0);
    e.epochYear = 2000;
    e.epochDay = 1.5; // 2000-01-01T12:00Z, J2000
    // 1950 to 2000 is 50 * 365 + 12 leap days = 18262 days; with day 1.5 that makes 18263.5.
    EXPECT_DOUBLE_EQ(orbit::epochDays1950(e) + 2433281.5, 2451545.0);
}

} // namespace
