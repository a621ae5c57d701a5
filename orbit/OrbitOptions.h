// The options of the orbit commands (predict, passes, track): each "--name value", checked
// and converted, with a message naming the option when it is wrong.
#pragma once

#include "orbit/Topocentric.h"

#include <string>
#include <vector>

namespace orbit {

struct OrbitOptions {
    std::string tleFile;  // --tle or --elements
    std::string plotFile; // the sky chart of passes, empty for none
    std::string satellite;
    Station station;
    double ut1MinusUtc = 0;
    double start = 0; // UTC seconds
    double end = 0;
    double step = 0; // seconds
    double hours = 24;
    double minElevation = 0;
    std::string quintName; // the satellite's name in quint.cfg
    bool leadGiven = false;
    double lead = 0; // seconds
    bool clockGiven = false;
    double clockRate = 1; // simulated seconds per real second

    std::vector<std::string> given; // the names of the options on the command line
    bool has(const std::string& name) const;
};

// Reads argv[first...]. False after printing a message when an option is unknown, repeated,
// without its value, or has a value that is wrong; `allowed` lists the options of the command
// ("tle", "sat", ...). `now` stands for --start and --clock when they are absent.
bool readOrbitOptions(int argc, const char* const* argv, int first,
                      const std::vector<std::string>& allowed, double now, OrbitOptions& out);

// A message on standard error, then a line end.
void printError(const std::string& message);

} // namespace orbit
