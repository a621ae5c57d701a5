/*
 * Turns the text fields of one message record into the numbers of a TwoLineElements, checking
 * presence, syntax and range on the way. The lookup functions identify a satellite by name or
 * number; readOmmElements then converts the epoch by hand and the remaining numbers through a
 * table. Everything goes through fieldText, which makes a blank field the same as a missing one.
 * The first fault ends the reading with a message made of the field's name and what is wrong with
 * it.
 */
#include "elements/OmmElements.h"

#include <charconv>
#include <cmath>

namespace orbit {

namespace {

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A finite decimal number, exponent allowed, and nothing else.
bool readReal(std::string_view text, double& value) {
    text = trimmed(text);
    // from_chars takes a leading minus but no plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    // from_chars stops at the first character that does not fit, so end must be the end of the
    // text: "15.5x" is refused. It also accepts "inf" and "nan", which isfinite turns away.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
           std::isfinite(value);
}

// The whole text must be the number, and the bounds are inclusive.
bool readWhole(std::string_view text, int& value, int low, int high) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
           value >= low && value <= high;
}

// 2000 is a leap year, 2100 is not.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "2026-12-21T12:00:00.000000", optionally ending in Z: the year and the day of the year with
// its fraction, as a two-line set's epoch gives them.
bool readEpoch(std::string_view text, int& year, double& day) {
    text = trimmed(text);
    if (!text.empty() && text.back() == 'Z') {
        text.remove_suffix(1);
    }
    int month = 0, dayOfMonth = 0, hour = 0, minute = 0;
    double second = 0;
    // The length test comes first because the tests after it index up to position 16 and cut
    // fields at fixed places. The seconds may hold only digits and points, which keeps out signs
    // and exponents that readReal would take.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || !readWhole(text.substr(0, 4), year, 1957, 2199) ||
        !readWhole(text.substr(5, 2), month, 1, 12) ||
        !readWhole(text.substr(8, 2), dayOfMonth, 1, 31) ||
        !readWhole(text.substr(11, 2), hour, 0, 23) ||
        !readWhole(text.substr(14, 2), minute, 0, 59) ||
        text.substr(17).find_first_not_of("0123456789.") != std::string_view::npos ||
        !readReal(text.substr(17), second) || second >= 60.0) {
        return false;
    }
    // Days ahead of each month in a common year; leapDay adds the 29th of February from March on.
    constexpr int daysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // February has 29 here, and the test below takes that day back in common years.
    constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int leapDay = month > 2 && isLeapYear(year) ? 1 : 0;
    if (dayOfMonth > monthDays[month - 1] ||
        (month == 2 && dayOfMonth == 29 && !isLeapYear(year))) {
        return false;
    }
    // Counted from 1.0 at the start of 1 January: 2026-12-21T12:00:00 is 334 + 0 + 21 +
    // 43200/86400 = 355.5.
    day = daysBefore[month - 1] + leapDay + dayOfMonth +
          (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    return true;
}

// The member pointer lets one loop fill every field of the table.
struct RealField {
    const char* name;
    double TwoLineElements::*field;
    double low, high; // the range the two-line sets hold it to
};

// Still finite, but far beyond any element value, so it serves as no limit.
constexpr double unlimited = 1e300;

// Each field listed here is required: readOmmElements fails on the first that is missing. The
// bounds are inclusive.
constexpr RealField realFields[] = {
    {"MEAN_MOTION", &TwoLineElements::meanMotion, 0.0, unlimited},
    {"ECCENTRICITY", &TwoLineElements::eccentricity, 0.0, 0.9999999},
    {"INCLINATION", &TwoLineElements::inclination, 0.0, 180.0},
    {"RA_OF_ASC_NODE", &TwoLineElements::node, 0.0, 360.0},
    {"ARG_OF_PERICENTER", &TwoLineElements::argumentOfPerigee, 0.0, 360.0},
    {"MEAN_ANOMALY", &TwoLineElements::meanAnomaly, 0.0, 360.0},
    {"BSTAR", &TwoLineElements::bstar, -unlimited, unlimited},
    {"MEAN_MOTION_DOT", &TwoLineElements::ndot, -unlimited, unlimited},
    {"MEAN_MOTION_DDOT", &TwoLineElements::nddot, -unlimited, unlimited},
};

// Null for a missing or blank field. The pointer leads into the record, so it holds only while the
// record lives unchanged.
const std::string* fieldText(const OmmRecord& record, std::string_view name) {
    const auto found = record.find(name);
    return found == record.end() || trimmed(found->second).empty() ? nullptr : &found->second;
}

// Returns false so that a caller can set the message and leave in one statement.
bool fail(std::string& problem, const char* field, const char* what) {
    problem = std::string(field) + " " + what;
    return false;
}

} // namespace

std::string ommName(const OmmRecord& record) {
    if (fieldText(record, "OBJECT_NAME")) {
        return ommObjectName(record);
    }
    const std::string* number = fieldText(record, "NORAD_CAT_ID");
    return number ? std::string(trimmed(*number)) : std::string();
}

// Digits in wanted are tried as a catalog number first, compared by value, so leading zeros do not
// matter. If that does not match, the same text is still compared as a name, which finds a
// satellite whose name is all digits.
bool ommNames(const OmmRecord& record, std::string_view wanted) {
    uint32_t wantedNumber = 0, number = 0;
    const std::string* numberText = fieldText(record, "NORAD_CAT_ID");
    if (readCatalogDigits(wanted, wantedNumber) && numberText &&
        readCatalogDigits(*numberText, number) && number == wantedNumber) {
        return true;
    }
    const std::string* name = fieldText(record, "OBJECT_NAME");
    return name && sameSatelliteName(*name, wanted);
}

bool readOmmCatalogNumber(const OmmRecord& record, uint32_t& number, std::string& problem) {
    const std::string* text = fieldText(record, "NORAD_CAT_ID");
    if (!text) {
        return fail(problem, "NORAD_CAT_ID", "is missing");
    }
    // Digits only: the letter form that two-line sets use for large numbers is refused here.
    if (!readCatalogDigits(*text, number)) {
        return fail(problem, "NORAD_CAT_ID", "is no catalog number");
    }
    return true;
}

std::string ommObjectName(const OmmRecord& record) {
    const std::string* name = fieldText(record, "OBJECT_NAME");
    return name ? std::string(trimmed(*name)) : std::string();
}

bool readOmmElements(const OmmRecord& record, TwoLineElements& out, std::string& problem) {
    // Filled apart from out, so that a fault in a late field leaves the caller's elements whole.
    TwoLineElements read;
    read.name = ommName(record);
    if (!readOmmCatalogNumber(record, read.catalogNumber, problem)) {
        return false;
    }
    const std::string* epoch = fieldText(record, "EPOCH");
    if (!epoch) {
        return fail(problem, "EPOCH", "is missing");
    }
    if (!readEpoch(*epoch, read.epochYear, read.epochDay)) {
        return fail(problem, "EPOCH", "is no time like 2026-12-21T12:00:00.000000");
    }
    for (const RealField& f : realFields) {
        const std::string* text = fieldText(record, f.name);
        if (!text) {
            return fail(problem, f.name, "is missing");
        }
        double& value = read.*f.field;
        if (!readReal(*text, value)) {
            return fail(problem, f.name, "is no number");
        }
        // The table's lower bound of 0 is inclusive, so a mean motion of exactly 0 needs its own
        // refusal.
        if (value < f.low || value > f.high ||
            (f.field == &TwoLineElements::meanMotion && value == 0)) {
            return fail(problem, f.name, "is out of range");
        }
    }
    out = read;
    return true;
}

} // namespace orbit
