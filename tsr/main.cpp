// quinttsr: installs the resident tuner and stays resident.
#include "pc/Dos.h"
#include "pc/Process.h"
#include "pc/host/HostMachine.h"
#include "pc/host/TraceFile.h"
#include "tsr/ResidentEntry.h"

namespace {
// Before main, as the program's static objects are made.
[[maybe_unused]] const bool exitActionsRegistered = (resident::registerExitActions(), true);
} // namespace

int main() {
    pc::host::traceWireFromEnvironment(pc::host::useHostMachine());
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
