/*
 * Shows the resident tuner's station, once or as a screen that refreshes until a key ends it. Each
 * view checks that the tuner is there, fetches a fresh status record through its interrupt, and
 * hands it to the text or JSON formatter. Nothing is carried from one refresh to the next, so a
 * tuner that goes away or comes back shows at the next screen. fetchStationStatus also serves
 * other commands.
 */
#include "cli/WatchCommand.h"

#include "api/EntryRecord.h"
#include "api/ResidentInterface.h"
#include "cli/StationView.h"
#include "config/StandardOutput.h"
#include "pc/Dos.h"
#include "pc/Interrupts.h"
#include "pc/Machine.h"

#include <cstring>
#include <ctime>
#include <span>
#include <string>

namespace {

constexpr const char* notLoaded = "Quintrel TSR is not loaded";
constexpr const char* noStatus =
    "Quintrel TSR does not report its status: it is older than this quint";
// About four screens a second.
constexpr uint32_t refreshTicks = 4;
constexpr int quitKey = 'q';
constexpr int ctrlC = 0x03;

// Another screen, in which the cursor is hidden; and back to the one the program started on.
constexpr const char* enterScreen = "\x1b[?1049h\x1b[?25l";
constexpr const char* leaveScreen = "\x1b[?25h\x1b[?1049l";
// Goes out in one string with the new view, so a shorter view leaves no remains of a longer one.
constexpr const char* homeAndClear = "\x1b[H\x1b[2J";

struct Options {
    bool once = false;
    bool json = false;
    // The first argument not recognised, pointing into argv; null when there is none.
    const char* unknown = nullptr;
};

Options readOptions(int argc, const char* const* argv) {
    Options options;
    // argv[0] is the program and argv[1] the command word.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") == 0) {
            options.once = true;
        } else if (std::strcmp(argv[i], "--json") == 0) {
            options.json = true;
        } else if (options.unknown == nullptr) {
            options.unknown = argv[i];
        }
    }
    return options;
}

enum class Snapshot { taken, noTuner, noStatus };

Snapshot takeSnapshot(uint16_t interruptNumber, api::StationStatus& status) {
    // Checked first, so that a missing tuner is told apart from one that gives no usable record.
    if (!api::hasApiSignature(api::vectorNumber(interruptNumber))) {
        return Snapshot::noTuner;
    }
    return fetchStationStatus(interruptNumber, status) ? Snapshot::taken : Snapshot::noStatus;
}

// Failures come back as text too, in JSON when that was asked for, so a program reading the output
// still gets an object.
std::string view(uint16_t interruptNumber, bool json) {
    api::StationStatus status{};
    switch (takeSnapshot(interruptNumber, status)) {
    case Snapshot::taken:
        return json ? stationJson(status, std::time(nullptr))
                    : stationText(status, std::time(nullptr));
    case Snapshot::noTuner:
        return json ? "{\"tuning\":null,\"error\":\"not loaded\"}\n"
                    : std::string(notLoaded) + "\n";
    case Snapshot::noStatus:
        return json ? "{\"tuning\":null,\"error\":\"no status\"}\n" : std::string(noStatus) + "\n";
    }
    return {};
}

uint32_t biosTicks() {
    return pc::machine().bios().dword(pc::BiosDataArea::tickCount);
}

// Waits for the next refresh; true when q or Ctrl-C was typed meanwhile.
bool quitTypedWhileWaiting() {
    const uint32_t start = biosTicks();
    // The difference is unsigned: if the count falls back to 0, it becomes huge and the wait ends
    // early instead of hanging.
    while (biosTicks() - start < refreshTicks) {
        // Takes every waiting key, so a q typed behind other keys is found in the same pass; a
        // negative result means none is left.
        for (int key = dos::directConsoleInput(); key >= 0; key = dos::directConsoleInput()) {
            if (key == quitKey || key == ctrlC) {
                return true;
            }
        }
        pc::machine().idle();
    }
    return false;
}

void watchScreen(uint16_t interruptNumber) {
    printText(enterScreen);
    do {
        const std::string screen =
            homeAndClear + view(interruptNumber, false) + "\nq or Ctrl-C ends the watch\n";
        printText(screen.c_str());
    } while (!quitTypedWhileWaiting());
    // Undoes enterScreen; without it the cursor would stay hidden after the program ends.
    printText(leaveScreen);
}

} // namespace

bool fetchStationStatus(uint16_t interruptNumber, api::StationStatus& status) {
    status = {};
    pc::Registers regs;
    regs.setAh(api::stationStatusFunction);
    const std::span<uint8_t> answer(reinterpret_cast<uint8_t*>(&status), sizeof status);
    // The interrupt must be answered, and both the returned AX and the record's own size must
    // equal this build's size, with the same version. Otherwise the fields could not be read by
    // this layout.
    return dos::callInterrupt(api::vectorNumber(interruptNumber), regs, {}, answer) &&
           regs.ax == sizeof status && status.size == sizeof status &&
           status.version == api::stationStatusVersion;
}

bool watchCommand(int argc, const char* const* argv, uint16_t interruptNumber) {
    const Options options = readOptions(argc, argv);
    if (options.unknown != nullptr) {
        printErrorLine(
            (std::string("quint: watch takes --once and --json, not ") + options.unknown).c_str());
        return false;
    }
    // --json implies a single view. This comes before the terminal test, so output can go to a
    // file or pipe.
    if (options.once || options.json) {
        printText(view(interruptNumber, options.json).c_str());
        return true;
    }
    // Without keys to read, nothing typed could end the refresh loop.
    if (!dos::consoleHasKeys()) {
        printErrorLine("quint: watch needs a terminal to refresh in; --once prints the station "
                       "once, --json as JSON");
        return false;
    }
    watchScreen(interruptNumber);
    return true;
}
