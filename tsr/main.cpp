// quinttsr: installs the resident tuner and stays resident; `quinttsr --foreground` stays as the
// process a service manager started.
#include "pc/Dos.h"
#include "pc/Process.h"
#include "pc/host/HostMachine.h"
#include "pc/host/TraceFile.h"
#include "tsr/ResidentEntry.h"

#include <cstring>

namespace {
// Before main, as the program's static objects are made.
[[maybe_unused]] const bool exitActionsRegistered = (resident::registerExitActions(), true);
} // namespace

int main(int argc, char** argv) {
    pc::host::traceWireFromEnvironment(pc::host::useHostMachine());
    if (argc > 1 && std::strcmp(argv[1], "--foreground") == 0) {
        pc::host::hostBackend()->stayInForeground();
    }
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
