// orbitdrv: the orbit-driver stand-in, resident or as a foreground command.
#include "api/EntryRecord.h"
#include "api/ResidentInterface.h"
#include "orbit/OrbitCommand.h"
#include "orbit/OrbitDriver.h"
#include "orbit/OrbitOptions.h"
#include "pc/Dos.h"
#include "pc/Process.h"
#include "pc/host/HostMachine.h"
#include "pc/host/StandardOptions.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: orbitdrv COMMAND [OPTIONS]\n"
    "  resident [--foreground]  stay resident as the orbit driver (--foreground: as the process\n"
    "                           that was started, telling a service manager it is ready)\n"
    "  select SATELLITE         announce the tracked satellite (FBh)\n"
    "  switch VALUE             tuning on (not 0) or off (FEh)\n"
    "  predict, passes, track   orbit commands; orbitdrv COMMAND --help lists their options\n"
    "  --help, -h               this text\n"
    "  --version                the version\n"
    "Options take their value as --name VALUE or --name=VALUE.\n"
    "QVORB and QVRAD (hexadecimal 00 to FF) move the orbit driver's and the tuner's interrupt.\n";

bool stopRequested() {
    return pc::host::hostBackend()->stopRequested();
}

// The interrupt numbers the command uses name vectors, or it is not run.
bool interruptVariablesGood() {
    const std::string problem = api::interruptVariablesProblem();
    if (!problem.empty()) {
        orbit::printError("orbitdrv: " + problem);
    }
    return problem.empty();
}

// "--name=value" as the two words "--name" "value".
std::vector<std::string> splitOptionValues(int argc, const char* const* argv) {
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        const std::size_t equals = word.find('=');
        if (i > 1 && word.rfind("--", 0) == 0 && equals != std::string::npos) {
            words.push_back(word.substr(0, equals));
            words.push_back(word.substr(equals + 1));
        } else {
            words.push_back(word);
        }
    }
    return words;
}

// `foreground`: it stays as the process a service manager started (orbitdrv.service).
int install(bool foreground) {
    if (foreground) {
        pc::host::hostBackend()->stayInForeground();
    }
    if (!pc::host::hostBackend()->takeLoadLock()) {
        return dos::residenceRefused;
    }
    const uint8_t code = orbit::install();
    if (code != 0) {
        char line[64];
        std::snprintf(line, sizeof(line), "orbitdrv: INT %02Xh is taken already",
                      orbit::orbitInterrupt());
        orbit::printError(line);
        return code;
    }
    dos::terminateAndStayResident(0);
}

// A pass is tracked only when the orbit driver (or the tuner's hook in front of it) and the
// tuner are there now: not found out at the satellite's rise.
bool residentsForTracking() {
    if (!api::hasOrbitSignature(orbit::orbitInterrupt())) {
        orbit::printError("orbitdrv: OrbitDRV is not loaded");
        return false;
    }
    if (!api::hasApiSignature(api::vectorNumber(api::apiInterruptNumber()))) {
        orbit::printError("orbitdrv: Quintrel TSR is not loaded");
        return false;
    }
    return true;
}

bool tracksAPass(const std::vector<std::string>& words) {
    return words.size() > 2 && words[1] == "track" && words[2] != "--help";
}

} // namespace

int main(int argc, char** argv) {
    pc::host::useHostMachine();
    if (pc::host::answeredStandardOption(argc, argv, usage)) {
        return 0;
    }
    if (!interruptVariablesGood()) {
        return 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "resident") == 0) {
        const bool foreground = argc > 2 && std::strcmp(argv[2], "--foreground") == 0;
        dos::exit(static_cast<uint8_t>(install(foreground)));
    }
    const std::vector<std::string> words = splitOptionValues(argc, argv);
    if (tracksAPass(words) && !residentsForTracking()) {
        return 1;
    }
    std::vector<const char*> pointers;
    for (const std::string& word : words) {
        pointers.push_back(word.c_str());
    }
    // A pass is tracked to its end: a signal switches tuning off before the program ends.
    pc::host::hostBackend()->stopOnSignals();
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    dos::exit(static_cast<uint8_t>(
        runOrbitCommand(static_cast<int>(pointers.size()), pointers.data(), now, stopRequested)));
}
