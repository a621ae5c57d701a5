// orbitdrv: the orbit-driver stand-in, resident or as a foreground command.
#include "orbit/OrbitCommand.h"
#include "orbit/OrbitDriver.h"
#include "orbit/OrbitOptions.h"
#include "pc/Dos.h"
#include "pc/Process.h"
#include "pc/host/HostMachine.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

bool stopRequested() {
    return pc::host::hostBackend()->stopRequested();
}

} // namespace

int main(int argc, char** argv) {
    pc::host::useHostMachine();
    if (argc > 1 && std::strcmp(argv[1], "resident") == 0) {
        const uint8_t code = orbit::install();
        if (code != 0) {
            char line[64];
            std::snprintf(line, sizeof(line), "orbitdrv: INT %02Xh is taken already",
                          orbit::orbitInterrupt());
            orbit::printError(line);
            dos::exit(code);
        }
        if (argc > 2 && std::strcmp(argv[2], "--foreground") == 0) {
            pc::host::hostBackend()->stayInForeground();
        }
        dos::terminateAndStayResident(0);
    }
    // A pass is tracked to its end: a signal switches tuning off before the program ends.
    pc::host::hostBackend()->stopOnSignals();
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    dos::exit(static_cast<uint8_t>(runOrbitCommand(argc, argv, now, stopRequested)));
}
