/*
 * Turns quint.cfg into the record of one satellite section. The first word of a line picks a
 * keyword, whose handler pulls its arguments from the shared reader and fills the record that
 * target points at: the defaults or the section being read. Sections are read one header ahead,
 * since a satellite line both ends the section before it and stores the next one's name. A lookup
 * therefore stops at a matching header, then reads once more to collect that section's contents.
 * The first error ends the reading.
 */
#include "config/ConfigParser.h"

#include <cstring>

#include "config/ConfigText.h"
#include "config/SelectedMode.h"

using config::decimalWord;
using config::hexadecimalWord;
using config::megahertzToHertz;

namespace {

constexpr const char* configFileName = "quint.cfg";
// No section can carry it: a stored name is cut to 19 characters and a token has no blanks.
constexpr const char* invalidSatelliteName = "INVALID SATELLITE NAME";
constexpr uint16_t portCount = 4;

// The order must follow RadioType, as the index is stored as the type. An unknown word also gives
// index 0, so it is rejected just like "null".
constexpr const char* radioWords[] = {"null",  "kenwood", "micbutton", "ft736",  "ft847", "ft100",
                                      "ft817", "ic821",   "ts790",     "ts2000", "icom",  "ic910"};
// Index 0 stands for no mode: a missing or unknown mode word ends up there without an error.
constexpr const char* modeWords[] = {"", "lsb", "usb", "cw", "fm", "am", "fsk"};

// Each value is the index of its word in keywords, so a new keyword needs the same place in both
// lists.
enum Keyword : uint16_t {
    keyDefault = 1,
    keySatellite,
    keyTransponder,
    keyTransponder2,
    keyBeacon,
    keyDownlink,
    keyDownlink2,
    keyUplink,
    keyRx,
    keyRx2,
    keyTx,
    keyXcvr,
    keyRxConverter,
    keyRxConverter2,
    keyTxConverter,
    keyComport,
};
constexpr const char* keywords[] = {
    "",         "default",     "satellite",    "transponder", "transponder2", "beacon",
    "downlink", "downlink2",   "uplink",       "rx",          "rx2",          "tx",
    "xcvr",     "rxconverter", "rxconverter2", "txconverter", "comport"};

template <typename T, uint16_t N> constexpr uint16_t countOf(T (&)[N]) {
    return N;
}

uint16_t modeCode(const char* word) {
    return config::wordIndex(modeWords, countOf(modeWords), word);
}

bool addressIsHexadecimal(uint16_t type) {
    return type == radioIc821 || type == radioIcom || type == radioIc910;
}

} // namespace

// Lines ahead of the first satellite line go to the defaults, even without a default line.
ConfigParser::ConfigParser()
    : sectionName{}, sectionMode{}, foundMode{}, failed(0), current{}, defaults{},
      target(&defaults), ports{} {}

void ConfigParser::reportError(uint16_t) {
    failed = 1;
}

// A missing argument becomes an empty string, so the callers can convert or compare it without a
// null test; as a number it reads as 0.
const char* ConfigParser::argument() {
    const char* token = reader.nextToken();
    return token ? token : "";
}

ConfigParser::LineResult ConfigParser::parseLine() {
    const char* keyword = reader.nextLine();
    if (!keyword) {
        return LineResult::end;
    }
    uint16_t index = config::wordIndex(keywords, countOf(keywords), keyword);
    if (index == 0) {
        reportError(errorUnknownCommand);
        return LineResult::more;
    }
    carryOut(index);
    return index == keySatellite ? LineResult::section : LineResult::more;
}

void ConfigParser::carryOut(uint16_t keyword) {
    switch (keyword) {
    case keyDefault:
        target = &defaults;
        break;
    case keySatellite:
        startSection();
        break;
    case keyTransponder:
        setTransponder(target->mainPlanConfig);
        break;
    case keyTransponder2:
        setTransponder(target->secondPlanConfig);
        break;
    case keyBeacon:
    case keyDownlink:
        setDownlink(target->mainPlanConfig);
        break;
    case keyDownlink2:
        setDownlink(target->secondPlanConfig);
        break;
    case keyUplink:
        setUplink();
        break;
    case keyRx:
        setRadio(target->rx);
        // Both rx and tx lines clear the flag that xcvr sets, so the last of the three in a record
        // decides it.
        target->rx.xcvr = 0;
        break;
    case keyRx2:
        setRadio(target->rx2);
        break;
    case keyTx:
        setRadio(target->tx);
        target->rx.xcvr = 0;
        break;
    case keyXcvr:
        setRadio(target->rx);
        target->rx.xcvr = 1;
        break;
    case keyRxConverter:
        target->rx.rxConverterHz = megahertzToHertz(argument());
        break;
    case keyRxConverter2:
        target->rx2.rxConverterHz = megahertzToHertz(argument());
        break;
    case keyTxConverter:
        target->tx.txConverterHz = megahertzToHertz(argument());
        break;
    case keyComport:
        setPort();
        break;
    default:
        reportError(errorSoftwareBug);
        break;
    }
}

// Only redirects the lines that follow; nextSection has to refill current before they are read. A
// default line inside a section turns them back to the defaults until the next satellite line.
void ConfigParser::startSection() {
    config::copyCut(sectionName, argument(), nameLength);
    config::copyCut(sectionMode, argument(), modeNameLength);
    target = &current;
}

void ConfigParser::setTransponder(PlanConfig& plan) {
    plan.uplinkValue = megahertzToHertz(argument());
    // Only the exact word "invert" selects the inverting kind; a missing or different word gives
    // the plain transponder.
    plan.kind = std::strcmp(argument(), "invert") == 0 ? planInvertingTransponder : planTransponder;
}

void ConfigParser::setDownlink(PlanConfig& plan) {
    plan.downlinkFrequency = megahertzToHertz(argument());
    plan.downlinkMode = modeCode(argument());
}

void ConfigParser::setUplink() {
    PlanConfig& plan = target->mainPlanConfig;
    // Uplink and transponder lines share kind and uplinkValue, so the later one in the main plan
    // wins.
    plan.kind = planUplink;
    plan.uplinkValue = megahertzToHertz(argument());
    plan.uplinkMode = modeCode(argument());
}

void ConfigParser::setRadio(RadioConfig& radio) {
    radio.type = config::wordIndex(radioWords, countOf(radioWords), argument());
    if (radio.type == radioNull) {
        reportError(errorUnknownRadio);
        return;
    }
    radio.port = decimalWord(argument());
    if (radio.type == radioMicButton) {
        // For micbutton the rest of the line is a start and a step: 145.5 is stored as 145500000
        // Hz. Its port is not checked against the COM range and no port settings are copied.
        radio.micStartHz = config::truncatedLong(megahertzToHertz(argument()));
        // The step is a 16-bit word; a negative step keeps its sign.
        radio.micStepHz = static_cast<int16_t>(decimalWord(argument()));
        return;
    }
    if (radio.port == 0 || radio.port > portCount) {
        reportError(errorPortRange);
        return;
    }
    // The settings are copied now, so a comport line counts only for radio lines below it. Port 2
    // takes ports[1]; a port without a comport line gives zeros, which stand for the default
    // settings.
    const PortSettings& settings = ports[radio.port - 1];
    radio.ioBase = settings.ioBase;
    radio.irq = settings.irq;
    radio.baud = settings.baud;
    const char* address = argument();
    radio.address =
        addressIsHexadecimal(radio.type) ? hexadecimalWord(address) : decimalWord(address);
}

void ConfigParser::setPort() {
    uint16_t number = decimalWord(argument());
    if (number == 0 || number > portCount) {
        reportError(errorPortRange);
        return;
    }
    PortSettings& settings = ports[number - 1];
    settings.baud = decimalWord(argument());
    settings.irq = decimalWord(argument());
    settings.ioBase = hexadecimalWord(argument());
}

// Reads up to the next satellite line or the end of the file. On return current holds the section
// just passed, while sectionName and sectionMode already belong to the one that follows.
bool ConfigParser::nextSection() {
    if (reader.atEnd()) {
        return false;
    }
    // Each section starts from the defaults as they stand here, so nothing carries over from the
    // section before, and defaults changed later leave it as it is.
    current = defaults;
    for (;;) {
        LineResult result = parseLine();
        if (result != LineResult::more) {
            return true;
        }
        if (failed) {
            return false;
        }
    }
}

// Stops just after the matching header, before the section's own lines are read. An empty mode
// name accepts the first section with the satellite's name.
bool ConfigParser::findSection(const char* name, const char* modeName) {
    while (nextSection()) {
        if (config::sameName(sectionName, name) &&
            (*modeName == '\0' || config::sameName(sectionMode, modeName))) {
            return true;
        }
    }
    return false;
}

const ModeConfig* ConfigParser::findModeConfig(const char* name) {
    // This must come before quint.cfg is opened: the same reader goes through quint.sel first and
    // can hold only one file open.
    SelectedModeName modeName = selectedMode(reader, name);
    if (!reader.open(configFileName)) {
        reportError(errorCannotOpen);
        return nullptr;
    }
    const ModeConfig* result = nullptr;
    if (findSection(name, modeName.text)) {
        // The next section's line overwrites the name as the section is read.
        config::copyCut(foundMode, sectionMode, modeNameLength);
        // This second call reads the contents of the section found. An error in them withdraws the
        // result and the mode name.
        if (nextSection()) {
            result = &current;
        } else {
            foundMode[0] = '\0';
        }
    }
    reader.close();
    return result;
}

uint16_t ConfigParser::verify() {
    // A search that cannot match parses each section on the way, until the end of the file or the
    // first error.
    findModeConfig(invalidSatelliteName);
    return failed;
}
