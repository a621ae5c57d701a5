/*
 * Converts between seconds since 1970 and calendar text by way of a day number. Parsing checks
 * shape, digits and field ranges before any arithmetic; formatting splits off the days, then turns
 * them back into a date. Both directions count years from 1 March, so a leap day falls at a year's
 * end.
 */
#include "orbit/UtcTime.h"

#include <cmath>
#include <cstdio>

namespace orbit {

namespace {

constexpr double secondsPerDay = 86400.0;
constexpr double julianDay1970 = 2440587.5;
constexpr double days1950At1970 = 7306.0; // 1950 January 0.0 is 1949-12-31T00:00Z

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February belong to the year before: 1970-01-01 becomes year 1969, era 4, yoe
    // 369, doy 306, doe 135080, and the result is 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted to round down and keep yoe
    // within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing; the last term keeps an era's final day (doe 146096)
    // in year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

bool isLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(int64_t y, unsigned m) {
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// `count` digits at `at`.
bool digits(std::string_view text, size_t at, size_t count, unsigned& value) {
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

} // namespace

bool parseUtc(std::string_view text, double& seconds) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return false;
    }
    unsigned year, month, day, hour, minute, second;
    if (!digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day) ||
        !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute) ||
        !digits(text, 17, 2, second)) {
        return false;
    }
    // The month is tested first because daysInMonth indexes its table with it. A leap second (60)
    // is refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return false;
    }
    const int64_t days = daysFromCivil(year, month, day);
    seconds = static_cast<double>(days) * secondsPerDay + hour * 3600.0 + minute * 60.0 + second;
    return true;
}

std::string formatUtc(double seconds) {
    const auto whole = static_cast<int64_t>(std::floor(seconds));
    int64_t days = whole / 86400;
    int64_t rest = whole % 86400;
    // Times before 1970 leave a negative remainder: -1 becomes day -1, second 86399, or
    // 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(y), m, d, static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return text;
}

double julianDay(double seconds) {
    return seconds / secondsPerDay + julianDay1970;
}

double days1950(double seconds) {
    return seconds / secondsPerDay + days1950At1970;
}

} // namespace orbit
