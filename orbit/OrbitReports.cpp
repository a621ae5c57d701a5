/*
 * Prints the comma-separated tables of two commands. Both load the satellite, refuse a start
 * before the epoch of its elements and warn about stale elements before the heading goes out.
 * predict then evaluates the sky on a fixed grid of times, while passes asks nextPass again and
 * again, starting each search just after the last set. A propagation error ends either command
 * with 1, and the rows printed until then remain.
 */
#include "orbit/OrbitReports.h"

#include "config/StandardOutput.h"
#include "orbit/SatelliteLoader.h"
#include "orbit/SkyChart.h"
#include "orbit/UtcTime.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace orbit {

int predict(const OrbitOptions& options) {
    // The values cannot show whether the options were given: start is preset to the current time,
    // end and step to 0.
    if (!options.has("start") || !options.has("end") || !options.has("step")) {
        printError("orbitdrv: predict needs --start, --end and --step");
        return 1;
    }
    // An end equal to the start is accepted and gives a single row.
    if (options.end < options.start) {
        printError("orbitdrv: --end: before --start");
        return 1;
    }
    std::optional<SatelliteSky> sky = loadSatellite(options);
    if (!sky || !notBeforeEpoch(*sky, options.start, "start")) {
        return 1;
    }
    warnIfStale(*sky, options.start);
    printLine("time,azimuth,elevation,range_km,range_rate_km_s");
    // Counted, so that the times do not drift with a step that is no binary fraction.
    const auto steps = static_cast<long>(std::floor((options.end - options.start) / options.step));
    // Counting from 0 through steps includes the start. A span of 100 seconds with a step of 30
    // gives steps = 3 and rows at 0, 30, 60 and 90 seconds; the end gets a row only when the step
    // divides the span.
    for (long i = 0; i <= steps; ++i) {
        const double t = options.start + static_cast<double>(i) * options.step;
        const SkyPosition p = sky->at(t);
        // Tested before the angles are used, because at fills them in only on success.
        if (p.error != PropagationError::none) {
            reportPropagationError(*sky, t, p.error);
            return 1;
        }
        char line[128];
        std::snprintf(line, sizeof line, "%s,%.3f,%.3f,%.3f,%.6f", formatUtc(t).c_str(),
                      p.look.azimuth, p.look.elevation, p.look.range, p.look.rangeRate);
        printLine(line);
    }
    return 0;
}

int passes(const OrbitOptions& options) {
    std::optional<SatelliteSky> sky = loadSatellite(options);
    if (!sky || !notBeforeEpoch(*sky, options.start, "start")) {
        return 1;
    }
    const bool stale = warnIfStale(*sky, options.start);
    const double until = options.start + options.hours * 3600.0;
    printLine("rise,culmination,set,max_elevation,rise_azimuth,set_azimuth,up_at_start");
    char station[80];
    std::snprintf(station, sizeof station, " from %.2f,%.2f,%.0f m", options.station.latitude,
                  options.station.longitude, options.station.height);
    SkyChart chart(sky->elements().name + station, options.plotFile);
    bool found = false;
    for (double from = options.start; from < until;) {
        PropagationError error = PropagationError::none;
        const std::optional<Pass> pass = sky->nextPass(from, until, options.minElevation, error);
        // An empty result stands for both a failure and no further pass, so the error has to be
        // examined first.
        if (error != PropagationError::none) {
            reportPropagationError(*sky, from, error);
            return 1;
        }
        if (!pass) {
            break;
        }
        found = true;
        // Passes are added to the chart only when a plot file was named; a false result is
        // reported with the time of the pass's rise.
        if (!options.plotFile.empty() && !chart.addPass(*sky, *pass, error)) {
            reportPropagationError(*sky, pass->rise, error);
            return 1;
        }
        // Only the first search starts where the operator asked; a pass under way there rose
        // before the rise time shown.
        const bool upAtStart = pass->upAtStart && from == options.start;
        char line[160];
        std::snprintf(line, sizeof line, "%s,%s,%s,%.1f,%.1f,%.1f,%s",
                      formatUtc(pass->rise).c_str(), formatUtc(pass->culmination).c_str(),
                      formatUtc(pass->set).c_str(), pass->maxElevation, pass->riseAzimuth,
                      pass->setAzimuth, upAtStart ? "yes" : "no");
        printLine(line);
        // The set time is a moment still at or above the minimum elevation, up to 0.05 seconds
        // before the crossing. Going on from there would find the end of the same pass again, as
        // one already up. A pass cut off at until also ends the loop this way.
        from = pass->set + 1.0;
    }
    // Finding no pass is not an error and leaves the exit code alone; the message only points to
    // the age of the elements as a possible reason.
    if (!found && stale) {
        char days[32];
        std::snprintf(days, sizeof days, "%.1f", elementAge(*sky, options.start));
        printError("orbitdrv: no pass of " + sky->elements().name + " found with elements " + days +
                   " days old");
    }
    // The condition covers the whole "or": without a plot file the result is 0 and draw is not
    // called, otherwise a failed draw gives 1. The chart is drawn even when no pass was found.
    return options.plotFile.empty() || chart.draw() ? 0 : 1;
}

} // namespace orbit
