// Reads quint.cfg into the record of one satellite section, in the transponder mode that
// quint.sel selects for it. One parser serves one lookup or one verification.
#pragma once

#include <cstdint>

#include "config/LineReader.h"
#include "config/ModeConfig.h"

class ConfigParser {
public:
    static constexpr uint16_t nameLength = 19;
    static constexpr uint16_t modeNameLength = 5;

    // Error codes reported through reportError.
    enum Error : uint16_t {
        errorCannotOpen = 0,
        errorHaveUplink = 1,
        errorHaveBeacon = 2,
        errorHaveRadio = 3,
        errorUnknownRadio = 4,
        errorHaveConverter = 5,
        errorPortRange = 6,
        errorUnknownCommand = 7,
        errorSoftwareBug = 8,
    };

    ConfigParser();
    ConfigParser(const ConfigParser&) = delete;
    ConfigParser& operator=(const ConfigParser&) = delete;

    // The section for the satellite in its selected transponder mode, or null when there is
    // none or the file has an error up to the end of that section. The record lives in the
    // parser.
    const ModeConfig* findModeConfig(const char* name);
    // The transponder mode word of the section findModeConfig found ("" when none was).
    const char* foundModeName() const { return foundMode; }
    // Reads the whole file; 0 when it has no error.
    uint16_t verify();

    virtual void reportError(uint16_t code);

protected:
    LineReader reader;
    char sectionName[nameLength + 1];
    char sectionMode[modeNameLength + 1];
    char foundMode[modeNameLength + 1];
    uint16_t failed;

private:
    enum class LineResult { end, section, more };

    LineResult parseLine();
    bool nextSection();
    bool findSection(const char* name, const char* modeName);

    void carryOut(uint16_t keyword);
    void startSection();
    void setTransponder(PlanConfig& plan);
    void setDownlink(PlanConfig& plan);
    void setUplink();
    void setRadio(RadioConfig& radio);
    void setPort();
    const char* argument();

    ModeConfig current;
    ModeConfig defaults;
    ModeConfig* target;
    PortSettings ports[4];
};
