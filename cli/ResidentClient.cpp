#include "cli/ResidentClient.h"

#include "api/EntryRecord.h"
#include "api/ResidentInterface.h"
#include "cli/StationView.h"
#include "cli/VelocityText.h"
#include "cli/WatchCommand.h"
#include "config/StandardOutput.h"
#include "pc/Interrupts.h"
#include "pc/Process.h"

#include <cstring>
#include <ctime>
#include <span>
#include <string>

namespace {

using api::vectorNumber;

// The results of starting quinttsr other than its refusals: nobody could reach it, or it stayed.
constexpr uint16_t unreachable = dos::residenceRefused;
constexpr uint16_t installed = dos::residentTermination;

constexpr const char* residentProgram = "quinttsr";

// AX as the tuner returned it, in `ax`. DS:DX is `data`, for the functions that take one. False,
// once said, when the tuner did not answer: it hangs, or was gone before it did.
bool callApi(uint16_t interruptNumber, uint8_t function, uint16_t& ax,
             std::span<const uint8_t> data = {}) {
    pc::Registers regs;
    regs.setAh(function);
    if (!dos::callInterrupt(vectorNumber(interruptNumber), regs, data)) {
        printLine("Quintrel TSR did not answer");
        return false;
    }
    ax = regs.ax;
    return true;
}

bool callApi(uint16_t interruptNumber, uint8_t function, std::span<const uint8_t> data = {}) {
    uint16_t ax = 0;
    return callApi(interruptNumber, function, ax, data);
}

std::span<const uint8_t> bytesOf(const char* text) {
    return {reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1};
}

void writeError(const char* text) {
    dos::write(dos::stderrHandle, text, static_cast<uint16_t>(std::strlen(text)));
}

// The line stays as it always was; a dead radio is told beside it, on standard error.
bool checkCommand(uint16_t interruptNumber) {
    uint16_t enabled = 0;
    if (!callApi(interruptNumber, api::statusFunction, enabled)) {
        return false;
    }
    printLine(enabled != 0 ? "Tuning enabled"
                           : "Tuning disabled, invalid or missing configuration");
    api::StationStatus status{};
    if (fetchStationStatus(interruptNumber, status)) {
        writeError(silentRadioLines(status, std::time(nullptr)).c_str());
    }
    return true;
}

bool haltCommand(uint16_t interruptNumber) {
    if (!callApi(interruptNumber, api::haltFunction)) {
        return false;
    }
    printLine("Tuning halted");
    return true;
}

bool selectCommand(uint16_t interruptNumber, const char* name) {
    uint16_t selected = 0;
    if (!callApi(interruptNumber, api::selectFunction, selected, bytesOf(name))) {
        return false;
    }
    if (selected != 1) {
        printLine("Set Satellite Failed");
        return false;
    }
    printText("Satellite Set to ");
    printLine(name);
    return true;
}

bool tuneCommand(uint16_t interruptNumber, const char* value) {
    const double velocity = value ? velocityFromText(value) : 0.0;
    if (!api::isSatelliteVelocity(velocity)) {
        writeError("quint: velocity ");
        writeError(value);
        writeError(" is no satellite's: it must be a number of magnitude below 1e-4\n");
        return false;
    }
    if (!callApi(interruptNumber, api::setVelocityFunction,
                 {reinterpret_cast<const uint8_t*>(&velocity), sizeof(velocity)})) {
        return false;
    }
    char text[scientificTextSize];
    formatScientific(velocity, text);
    printText("tune using velocity = ");
    printLine(text);
    return true;
}

// The resident tuner installed beside this program, never one in the current directory.
std::string residentProgramPath() {
    std::string path = dos::programPath();
    const std::size_t slash = path.rfind('/');
    path.erase(slash == std::string::npos ? 0 : slash + 1);
    return path + residentProgram;
}

void reportStartFailure(uint16_t error) {
    writeError("FAIL");
    writeError(": ");
    writeError(dos::errorText(error));
    writeError("\n");
}

void reportApiInUse(uint16_t interruptNumber) {
    if (api::hasApiSignature(vectorNumber(interruptNumber))) {
        printLine("Quintrel TSR already loaded");
        return;
    }
    printText("Cannot load TSR, INT ");
    printUnsigned(interruptNumber);
    printText("(dec)");
    printLine(" already in use");
}

} // namespace

bool residentCommand(int argc, const char* const* argv, uint16_t interruptNumber) {
    if (!api::hasApiSignature(vectorNumber(interruptNumber))) {
        printLine("Quintrel TSR is not loaded");
        return false;
    }
    const char* argument = argc > 2 ? argv[2] : nullptr;
    switch (argv[1][0]) {
    case 'c':
        return checkCommand(interruptNumber);
    case 'd':
        return callApi(interruptNumber, api::debugFunction);
    case 'h':
        return haltCommand(interruptNumber);
    case 's':
        return selectCommand(interruptNumber, argument ? argument : "");
    case 't':
        return tuneCommand(interruptNumber, argument);
    default:
        printLine("Huh?");
        return false;
    }
}

bool loadCommand(uint16_t interruptNumber) {
    const std::string path = residentProgramPath();
    const dos::Result started = dos::execute(path.c_str());
    if (!started.ok) {
        reportStartFailure(started.value);
        // DOS's text names no file; the operator needs to know which program is missing.
        writeError("quint: cannot start ");
        writeError(path.c_str());
        writeError("\n");
        return false;
    }
    switch (dos::returnCode()) {
    case api::apiInterruptInUse:
        reportApiInUse(interruptNumber);
        return false;
    case api::noOrbitDriver:
        printLine("Quintrel TSR not loaded, no OrbitDRV");
        return false;
    case installed:
        printLine("Quintrel TSR Loaded");
        return true;
    case unreachable:
        // It told why on standard error; nobody could have reached it.
        reportStartFailure(dos::errorAccessDenied);
        return false;
    default:
        // It started but neither stayed nor refused: no system error tells why.
        reportStartFailure(dos::errorBadFormat);
        return false;
    }
}
