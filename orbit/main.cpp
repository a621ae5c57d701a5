// orbitdrv: the orbit-driver stand-in, resident or as a foreground command.
#include "orbit/OrbitCommand.h"
#include "orbit/OrbitDriver.h"
#include "pc/Dos.h"
#include "pc/Process.h"
#include "pc/host/HostMachine.h"

#include <cstring>

int main(int argc, char** argv) {
    pc::host::useHostMachine();
    if (argc > 1 && std::strcmp(argv[1], "resident") == 0) {
        const uint8_t code = orbit::install();
        if (code != 0) {
            dos::exit(code);
        }
        dos::terminateAndStayResident(0);
    }
    runOrbitCommand(argc, argv);
    dos::exit(0);
}
