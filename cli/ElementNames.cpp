/*
 * Turns an element file's parsed satellite list into a map from number to name, adding to what the
 * map already holds.
 */
#include "cli/ElementNames.h"

#include "elements/ElementFile.h"

bool readElementNames(std::string_view text, ElementNames& names, std::string& error) {
    const orbit::SatelliteList list = orbit::listSatellites(text);
    if (!list.problem.empty()) {
        error = list.lineNumber != 0 ? "line " + std::to_string(list.lineNumber) + ": " : "";
        error += list.problem;
        return false;
    }
    if (list.satellites.empty()) {
        error = "no satellites in it";
        return false;
    }
    for (const orbit::ListedSatellite& satellite : list.satellites) {
        if (!satellite.name.empty()) {
            // emplace leaves an existing entry alone, so the earlier name stays.
            names.emplace(satellite.catalogNumber, satellite.name);
        }
    }
    return true;
}
