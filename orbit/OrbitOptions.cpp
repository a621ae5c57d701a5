/*
 * Turns the "--name value" pairs of a command line into an OrbitOptions. readOrbitOptions walks
 * the arguments two at a time, checks each name against the command's list, records it in given
 * and hands the value to take, which converts it into its field. OrbitOptions::has searches given,
 * so it serves both the duplicate checks during the walk and the commands afterwards. A failure
 * prints a message and returns false, with the fields read so far already changed.
 */
#include "orbit/OrbitOptions.h"

#include "orbit/UtcTime.h"
#include "pc/Dos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orbit {

namespace {

// A finite decimal number and nothing else.
bool readNumber(const std::string& text, double& value) {
    // The character test refuses forms that strtod would accept: leading spaces, "inf", "nan" and
    // hexadecimal such as 0x10.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // Comparing the end refuses leftovers, as in "1-2", where strtod stops after the 1. The
    // isfinite test refuses an overflow such as 1e999.
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// Both bounds are included. The value is written even when it lies outside them, so callers must
// go by the result.
bool inRange(const std::string& text, double low, double high, double& value) {
    return readNumber(text, value) && value >= low && value <= high;
}

// Splits at the commas.
std::vector<std::string> fields(const std::string& text) {
    // Empty pieces are kept: "1,,2" gives three parts, the middle one empty, which readNumber then
    // refuses. Empty text gives one empty part, so parts[0] exists for every input.
    std::vector<std::string> parts;
    size_t begin = 0;
    for (size_t comma; (comma = text.find(',', begin)) != std::string::npos; begin = comma + 1) {
        parts.push_back(text.substr(begin, comma - begin));
    }
    parts.push_back(text.substr(begin));
    return parts;
}

bool readStation(const std::string& text, Station& station) {
    const std::vector<std::string> parts = fields(text);
    return parts.size() == 3 && inRange(parts[0], -90.0, 90.0, station.latitude) &&
           inRange(parts[1], -180.0, 180.0, station.longitude) &&
           inRange(parts[2], -1000.0, 100000.0, station.height);
}

bool readClock(const std::string& text, double& start, double& rate) {
    const std::vector<std::string> parts = fields(text);
    if (parts.size() > 2 || !parseUtc(parts[0], start)) {
        return false;
    }
    // START alone runs at real speed; the rate is set first because the second part may be absent.
    rate = 1.0;
    return parts.size() == 1 || (inRange(parts[1], 0.001, 1000.0, rate) && rate > 0.0);
}

std::string shortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The result is false every time, so that a check can be written as "test || complain(...)" and
// returned directly.
bool complain(const std::string& option, const std::string& what) {
    printError("orbitdrv: --" + option + ": " + what);
    return false;
}

// Converts one option's value into its field.
bool take(const std::string& name, const std::string& value, OrbitOptions& out) {
    const auto range = [&](double low, double high, double& field) {
        return inRange(value, low, high, field) ||
               complain(name, "\"" + value + "\" is not a number from " + shortNumber(low) +
                                  " to " + shortNumber(high));
    };
    if (name == "tle" || name == "elements") {
        // Both names fill tleFile. The caller has already put the current name in given, so the
        // question here is about the other one; the same name twice is caught in readOrbitOptions.
        if (out.has(name == "tle" ? "elements" : "tle")) {
            return complain(name, "given twice");
        }
        out.tleFile = value;
    } else if (name == "plot") {
        out.plotFile = value;
    } else if (name == "sat") {
        out.satellite = value;
    } else if (name == "as") {
        out.quintName = value;
    } else if (name == "station") {
        return readStation(value, out.station) ||
               complain(name, "\"" + value +
                                  "\" is not LAT,LON,HEIGHT (degrees -90 to 90, degrees east "
                                  "-180 to 180, metres above the ellipsoid)");
    } else if (name == "start" || name == "end") {
        return parseUtc(value, name == "start" ? out.start : out.end) ||
               complain(name, "\"" + value + "\" is not a UTC time like 2026-12-22T16:00:00Z");
    } else if (name == "clock") {
        // The clock's start goes into the same field as --start. The lists in orbitPrograms give
        // no command both options, so neither overwrites the other.
        out.clockGiven = true;
        return readClock(value, out.start, out.clockRate) ||
               complain(name, "\"" + value +
                                  "\" is not START[,RATE] (a UTC time, a rate from 0.001 to "
                                  "1000)");
    } else if (name == "step") {
        // The range lets 0 through, so it is excluded separately: predict divides by the step.
        return (range(0.0, 86400.0, out.step) && out.step > 0.0) ||
               complain(name, "the step must be above 0");
    } else if (name == "hours") {
        // The upper bound is 31 days, 744 hours.
        return (range(0.0, 24.0 * 31.0, out.hours) && out.hours > 0.0) ||
               complain(name, "the hours must be above 0");
    } else if (name == "min-el") {
        return range(-10.0, 89.0, out.minElevation);
    } else if (name == "lead") {
        out.leadGiven = true;
        return range(0.0, 10.0, out.lead);
    } else if (name == "ut1-utc") {
        return range(-1.0, 1.0, out.ut1MinusUtc);
    }
    return true;
}

} // namespace

bool OrbitOptions::has(const std::string& name) const {
    return std::find(given.begin(), given.end(), name) != given.end();
}

void printError(const std::string& message) {
    const std::string line = message + "\n";
    dos::write(dos::stderrHandle, line.data(), static_cast<uint16_t>(line.size()));
}

bool readOrbitOptions(int argc, const char* const* argv, int first,
                      const std::vector<std::string>& allowed, double now, OrbitOptions& out) {
    // Set before the walk, so that --start or --clock replaces it.
    out.start = now;
    for (int i = first; i < argc; i += 2) {
        const std::string word = argv[i];
        // Searching backwards from position 0 can match only at the very beginning, which makes
        // this a prefix test. A word without dashes and a bare "--" both give an empty name and
        // are refused below.
        const std::string name = word.rfind("--", 0) == 0 ? word.substr(2) : "";
        if (name.empty() || std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            printError("orbitdrv: unknown option \"" + word + "\"");
            return false;
        }
        if (out.has(name)) {
            return complain(name, "given twice");
        }
        if (i + 1 >= argc) {
            return complain(name, "the value is missing");
        }
        // Recorded after the duplicate test, which would otherwise find the option itself, and
        // before take, which relies on it.
        out.given.push_back(name);
        // The next argument is taken as the value whatever it begins with, so "--min-el -5" works.
        if (!take(name, argv[i + 1], out)) {
            return false;
        }
    }
    for (const char* required : {"tle", "sat", "station"}) {
        // Building a std::string makes this compare the text; two plain pointers would be compared
        // by address. --elements satisfies the need for --tle.
        if (!out.has(required) && !(required == std::string("tle") && out.has("elements"))) {
            return complain(required, "the option is required");
        }
    }
    if (out.quintName.empty()) {
        out.quintName = out.satellite;
    }
    return true;
}

} // namespace orbit
