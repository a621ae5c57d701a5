// quinttsr: installs the resident tuner and stays resident; `quinttsr --foreground` stays as the
// process a service manager started.
#include "api/ResidentInterface.h"
#include "pc/Dos.h"
#include "pc/Process.h"
#include "pc/host/HostMachine.h"
#include "pc/host/StandardOptions.h"
#include "pc/host/TraceFile.h"
#include "tsr/ResidentEntry.h"

#include <cstdio>
#include <cstring>

namespace {
// Before main, as the program's static objects are made.
[[maybe_unused]] const bool exitActionsRegistered = (resident::registerExitActions(), true);

constexpr const char* usage =
    "usage: quinttsr [--foreground | --help | --version]\n"
    "Installs the resident tuner and stays resident; quint load starts it.\n"
    "--foreground stays as the process that was started and tells a service manager it is\n"
    "ready ($NOTIFY_SOCKET), for systemd's unit.\n"
    "QVRAD and QVORB (hexadecimal 00 to FF) move its interrupt and the orbit driver's.\n";

// Both interrupt numbers name a vector, or nothing is installed.
bool interruptVariablesGood() {
    const std::string problem = api::interruptVariablesProblem();
    if (!problem.empty()) {
        std::fprintf(stderr, "quinttsr: %s\n", problem.c_str());
    }
    return problem.empty();
}
} // namespace

int main(int argc, char** argv) {
    pc::host::useHostMachine();
    if (pc::host::answeredStandardOption(argc, argv, usage)) {
        return 0;
    }
    const bool foreground = argc == 2 && std::strcmp(argv[1], "--foreground") == 0;
    if (argc > 1 && !foreground) {
        std::fprintf(stderr, "quinttsr: unknown option %s\n%s", argv[1], usage);
        return 2;
    }
    if (foreground) {
        pc::host::hostBackend()->stayInForeground();
    }
    if (!interruptVariablesGood() || !pc::host::hostBackend()->takeLoadLock()) {
        dos::exit(dos::residenceRefused);
    }
    pc::host::traceWireFromEnvironment(pc::machine());
    const uint8_t code = resident::install();
    if (code != 0) {
        // quint tells the operator itself; a person who ran this by hand hears it from here.
        if (!dos::startedByProgram()) {
            resident::reportRefusal(code);
        }
        dos::exit(code);
    }
    // The exit processing a resident program runs before it stays: nothing is selected yet.
    dos::runExitActions();
    // When the host stops it, the resident tuner halts and gives its vectors back.
    dos::atExit(resident::uninstall);
    dos::terminateAndStayResident(0);
}
