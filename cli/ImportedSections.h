// Transponders, repeaters and transmitters turned into sections of quint.cfg: one transponder
// mode each, grouped by satellite, named so that quint mode and orbitdrv track find them.
#pragma once

#include "cli/ElementNames.h"
#include "cli/TransponderEntry.h"

#include <string>
#include <vector>

class ImportedSections {
public:
    explicit ImportedSections(const ElementNames& names) : names(names) {}

    // Empty when the entry became a transponder mode of its satellite, else why it did not.
    std::string add(const TransponderEntry& entry);
    // Every section, satellite by satellite in the order they were first met.
    std::string text() const;

private:
    struct Satellite {
        uint32_t catalogNumber;
        std::string name;
        std::vector<std::string> modeNames;
        std::string lines; // its heading comment and its sections
    };

    Satellite& satelliteOf(uint32_t catalogNumber);
    std::string satelliteName(uint32_t catalogNumber) const;
    void addSection(Satellite& satellite, const TransponderEntry& entry, const std::string& base,
                    const std::vector<std::string>& frequencyLines);

    const ElementNames& names;
    std::vector<Satellite> satellites;
};
