/*
 * Dispatches the foreground command words. A word found in orbitPrograms goes to runOrbitProgram,
 * which converts the options and starts the matching report or the tracker. The words select and
 * switch instead fill a register set and pass it to call, which raises the orbit interrupt and
 * prints the registers that come back. The table is searched first, so its words do not reach the
 * select and switch checks.
 */
#include "orbit/OrbitCommand.h"

#include "api/ResidentInterface.h"
#include "config/ConfigText.h"
#include "config/StandardOutput.h"
#include "orbit/OrbitDriver.h"
#include "orbit/OrbitOptions.h"
#include "orbit/OrbitReports.h"

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

// Four hexadecimal digits, high nibble first: for 0xFB01 the shifts 12, 8, 4 and 0 pick F, B, 0
// and 1. The fifth byte of text stays zero and ends the string.
void printWord(const char* label, uint16_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    char text[5] = {};
    for (int i = 0; i < 4; ++i) {
        text[i] = digits[(value >> (12 - 4 * i)) & 0xF];
    }
    printText(label);
    printText(text);
}

constexpr const char* predictUsage =
    "orbitdrv predict --tle FILE --sat NAME --station LAT,LON,HEIGHT --start TIME --end TIME "
    "--step SECONDS [--ut1-utc SECONDS]";
constexpr const char* passesUsage =
    "orbitdrv passes --tle FILE --sat NAME --station LAT,LON,HEIGHT [--start TIME] [--hours N] "
    "[--min-el DEG] [--ut1-utc SECONDS] [--plot FILE.png]";
constexpr const char* trackUsage =
    "orbitdrv track --tle FILE --sat NAME --station LAT,LON,HEIGHT [--as QUINTNAME] "
    "[--min-el DEG] [--lead SECONDS] [--clock START[,RATE]] [--ut1-utc SECONDS]";

void printUsage() {
    printLine("orbitdrv resident           stay resident as the orbit driver");
    printLine("orbitdrv select SATELLITE   announce the tracked satellite (FBh)");
    printLine("orbitdrv switch VALUE       tuning on (not 0) or off (FEh)");
    printLine(predictUsage);
    printLine(passesUsage);
    printLine(trackUsage);
    printLine("TIME is UTC, 2026-12-22T16:00:00Z; LAT,LON in degrees (east positive), HEIGHT in "
              "metres");
}

// The option names are kept without their leading dashes, because readOrbitOptions strips those
// before it compares.
struct OrbitProgram {
    const char* word;
    const char* usage;
    std::vector<std::string> options;
};

// Each word here needs its branch in runOrbitProgram; a row without one would fall through to
// track.
const OrbitProgram orbitPrograms[] = {
    {"predict",
     predictUsage,
     {"tle", "elements", "sat", "station", "start", "end", "step", "ut1-utc"}},
    {"passes",
     passesUsage,
     {"tle", "elements", "sat", "station", "start", "hours", "min-el", "ut1-utc", "plot"}},
    {"track",
     trackUsage,
     {"tle", "elements", "sat", "station", "as", "min-el", "lead", "clock", "ut1-utc"}},
};

int runOrbitProgram(const OrbitProgram& program, int argc, const char* const* argv, double now,
                    orbit::StopRequested stopRequested) {
    // The bare word prints the usage but counts as a failure, since required options are missing;
    // asking with --help returns 0.
    if (argc == 2 || (argc == 3 && std::strcmp(argv[2], "--help") == 0)) {
        printLine(program.usage);
        return argc == 2 ? 1 : 0;
    }
    orbit::OrbitOptions options;
    if (!orbit::readOrbitOptions(argc, argv, 2, program.options, now, options)) {
        orbit::printError(std::string("usage: ") + program.usage);
        return 1;
    }
    if (std::strcmp(program.word, "predict") == 0) {
        return orbit::predict(options);
    }
    if (std::strcmp(program.word, "passes") == 0) {
        return orbit::passes(options);
    }
    // Only track is left here: the row comes from orbitPrograms, and the other two words have
    // returned.
    return orbit::track(options, stopRequested);
}

// The registers are taken by value, so the answer lands in this copy and is printed from it. With
// orbitHandler answering, a first call with AX=FE01 prints AX=FE01 BX=0000 CX=0001.
void call(pc::Registers regs, std::span<const uint8_t> data = {}) {
    if (!orbit::callOrbit(regs, data)) {
        printLine("OrbitDRV is not loaded");
        return;
    }
    printWord("AX=", regs.ax);
    printWord(" BX=", regs.bx);
    printWord(" CX=", regs.cx);
    printNewline();
}

} // namespace

int runOrbitCommand(int argc, const char* const* argv, double now,
                    orbit::StopRequested stopRequested) {
    if (argc >= 2) {
        for (const OrbitProgram& program : orbitPrograms) {
            if (std::strcmp(argv[1], program.word) == 0) {
                return runOrbitProgram(program, argc, argv, now, stopRequested);
            }
        }
    }
    if (argc < 2) {
        printUsage();
        return 0;
    }
    const std::string word = argv[1];
    if (word != "select" && word != "switch") {
        orbit::printError("orbitdrv: unknown command \"" + word + "\"; orbitdrv alone lists them");
        return 2;
    }
    if (argc < 3) {
        orbit::printError("orbitdrv: " + word + " needs " +
                          (word == "select" ? "a satellite name" : "a value"));
        return 2;
    }
    const char* argument = argv[2];
    pc::Registers regs;
    if (word == "select") {
        regs.setAh(api::orbitSelectFunction);
        // The length includes the terminating zero, so the data handed over is a complete C
        // string.
        call(regs, {reinterpret_cast<const uint8_t*>(argument), std::strlen(argument) + 1});
    } else {
        regs.setAh(api::orbitSwitchFunction);
        // AL holds one byte, so the cast keeps the low eight bits of the converted number.
        regs.setAl(static_cast<uint8_t>(config::decimalWord(argument)));
        call(regs);
    }
    return 0;
}
