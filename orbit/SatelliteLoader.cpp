/*
 * Gets from the options to a satellite ready for propagation. loadSatellite reads the whole
 * element file into memory, looks up the named satellite in the text and sets up a SatelliteSky
 * for the station; a stage that fails prints its reason and ends the load with an empty result.
 * The other functions compare a time with the epoch of the loaded elements or word a message about
 * them. notBeforeEpoch lets the caller refuse a time, while warnIfStale only warns.
 */
#include "orbit/SatelliteLoader.h"

#include "elements/ElementFile.h"
#include "orbit/UtcTime.h"
#include "pc/Dos.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace orbit {

namespace {

// The largest element file taken: a full catalogue is a few megabytes.
constexpr size_t fileLimit = 16u << 20;

// Appends to text, which the caller passes in empty; after a failure it may hold part of the file.
// The value of a dos::Result is an error code when ok is false, and otherwise the handle or the
// number of bytes.
bool readFile(const std::string& name, std::string& text) {
    const dos::Result opened = dos::open(name.c_str(), dos::readOnly);
    if (!opened.ok) {
        printError("orbitdrv: " + name + ": " + dos::errorText(opened.value));
        return false;
    }
    char buffer[4096];
    for (;;) {
        const dos::Result got = dos::read(opened.value, buffer, sizeof buffer);
        // The size is tested before the new block is appended and before the end of the file is
        // noticed. Text can therefore exceed the limit by less than one buffer, but a file that
        // long is still refused. The handle is closed on this path too.
        if (!got.ok || text.size() > fileLimit) {
            dos::close(opened.value);
            printError("orbitdrv: " + name + ": " +
                       (got.ok ? std::string("too large") : dos::errorText(got.value)));
            return false;
        }
        if (got.value == 0) {
            break;
        }
        text.append(buffer, got.value);
    }
    dos::close(opened.value);
    return true;
}

} // namespace

std::optional<SatelliteSky> loadSatellite(const OrbitOptions& options) {
    std::string text;
    if (!readFile(options.tleFile, text)) {
        return std::nullopt;
    }
    TwoLineElements elements;
    const ElementLookup lookup = findSatellite(text, options.satellite, elements);
    if (!lookup.found) {
        // A line number of 0 means the problem belongs to no particular line, so that part of the
        // message is left out.
        const std::string line =
            lookup.lineNumber ? " line " + std::to_string(lookup.lineNumber) : std::string();
        printError("orbitdrv: " + options.tleFile + line + ": " + lookup.problem);
        return std::nullopt;
    }
    SatelliteSky sky(elements, options.station, options.ut1MinusUtc);
    // The constructor returns no status, so a failed setup has to be asked for before the object
    // is handed on.
    if (sky.initError() != PropagationError::none) {
        printError("orbitdrv: " + elements.name + ": the elements give no orbit (" +
                   propagationErrorText(sky.initError()) + ")");
        return std::nullopt;
    }
    return sky;
}

bool notBeforeEpoch(const SatelliteSky& sky, double time, const char* option) {
    // A time exactly at the epoch is accepted.
    if (time >= sky.epoch()) {
        return true;
    }
    printError(std::string("orbitdrv: --") + option + ": " + formatUtc(time) +
               " is before the epoch of the elements of " + sky.elements().name + ", " +
               formatUtc(sky.epoch()));
    return false;
}

// Negative for a time before the epoch; 129600 seconds after it gives 1.5.
double elementAge(const SatelliteSky& sky, double time) {
    return (time - sky.epoch()) / 86400.0;
}

bool warnIfStale(const SatelliteSky& sky, double time) {
    const double age = elementAge(sky, time);
    // The absolute value makes the limit hold on both sides of the epoch, and an age of exactly
    // the limit is not yet stale.
    if (std::fabs(age) <= staleAfterDays) {
        return false;
    }
    char days[32];
    std::snprintf(days, sizeof days, "%.1f", age);
    printError("orbitdrv: warning: the elements of " + sky.elements().name + " are " + days +
               " days old at " + formatUtc(time) + "; what follows may be far off");
    return true;
}

void reportPropagationError(const SatelliteSky& sky, double time, PropagationError error) {
    printError("orbitdrv: " + sky.elements().name + " at " + formatUtc(time) + ": " +
               propagationErrorText(error));
}

} // namespace orbit
