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

// AX as the tuner returned it. DS:DX is `data`, for the functions that take one.
uint16_t callApi(uint16_t interruptNumber, uint8_t function, std::span<const uint8_t> data = {}) {
    pc::Registers regs;
    regs.setAh(function);
    dos::callInterrupt(vectorNumber(interruptNumber), regs, data);
    return regs.ax;
}

std::span<const uint8_t> bytesOf(const char* text) {
    return {reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1};
}

void writeError(const char* text) {
    dos::write(dos::stderrHandle, text, static_cast<uint16_t>(std::strlen(text)));
}

// The line stays as it always was; a dead radio is told beside it, on standard error.
void checkCommand(uint16_t interruptNumber) {
    printLine(callApi(interruptNumber, api::statusFunction) != 0
                  ? "Tuning enabled"
                  : "Tuning disabled, invalid or missing configuration");
    api::StationStatus status{};
    if (fetchStationStatus(interruptNumber, status)) {
        const std::string silent = silentRadioLines(status, std::time(nullptr));
        writeError(silent.c_str());
    }
}

void haltCommand(uint16_t interruptNumber) {
    callApi(interruptNumber, api::haltFunction);
    printLine("Tuning halted");
}

void selectCommand(uint16_t interruptNumber, const char* name) {
    if (callApi(interruptNumber, api::selectFunction, bytesOf(name)) == 1) {
        printText("Satellite Set to ");
        printLine(name);
    } else {
        printLine("Set Satellite Failed");
    }
}

void tuneCommand(uint16_t interruptNumber, const char* value) {
    const double velocity = value ? velocityFromText(value) : 0.0;
    if (!api::isSatelliteVelocity(velocity)) {
        writeError("quint: velocity ");
        writeError(value);
        writeError(" is no satellite's: it must be a number of magnitude below 1e-4\n");
        return;
    }
    callApi(interruptNumber, api::setVelocityFunction,
            {reinterpret_cast<const uint8_t*>(&velocity), sizeof(velocity)});
    char text[scientificTextSize];
    formatScientific(velocity, text);
    printText("tune using velocity = ");
    printLine(text);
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

void residentCommand(int argc, const char* const* argv, uint16_t interruptNumber) {
    if (!api::hasApiSignature(vectorNumber(interruptNumber))) {
        printLine("Quintrel TSR is not loaded");
        return;
    }
    const char* argument = argc > 2 ? argv[2] : nullptr;
    switch (argv[1][0]) {
    case 'c':
        checkCommand(interruptNumber);
        break;
    case 'd':
        callApi(interruptNumber, api::debugFunction);
        break;
    case 'h':
        haltCommand(interruptNumber);
        break;
    case 's':
        selectCommand(interruptNumber, argument ? argument : "");
        break;
    case 't':
        tuneCommand(interruptNumber, argument);
        break;
    default:
        printLine("Huh?");
        break;
    }
}

void loadCommand(uint16_t interruptNumber) {
    const std::string path = residentProgramPath();
    const dos::Result started = dos::execute(path.c_str());
    if (!started.ok) {
        reportStartFailure(started.value);
        // DOS's text names no file; the operator needs to know which program is missing.
        writeError("quint: cannot start ");
        writeError(path.c_str());
        writeError("\n");
        return;
    }
    switch (dos::returnCode()) {
    case api::apiInterruptInUse:
        reportApiInUse(interruptNumber);
        break;
    case api::noOrbitDriver:
        printLine("Quintrel TSR not loaded, no OrbitDRV");
        break;
    case installed:
        printLine("Quintrel TSR Loaded");
        break;
    case unreachable:
        // It told why on standard error; nobody could have reached it.
        reportStartFailure(dos::errorAccessDenied);
        break;
    default:
        // It started but neither stayed nor refused: no system error tells why.
        reportStartFailure(dos::errorBadFormat);
        break;
    }
}
