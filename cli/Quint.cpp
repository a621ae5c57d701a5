#include "cli/Quint.h"

#include "api/ResidentInterface.h"
#include "cli/ImportCommand.h"
#include "cli/LocalCommands.h"
#include "cli/ResidentClient.h"
#include "cli/WatchCommand.h"
#include "pc/Dos.h"

void runQuint(int argc, const char* const* argv) {
    if (argc < 2) {
        printUsage();
        return;
    }
    uint16_t interruptNumber = api::apiInterruptNumber();
    // Only the first character counts, and its case matters.
    switch (argv[1][0]) {
    case 'v':
        verifyCommand();
        break;
    case 'l':
        loadCommand(interruptNumber);
        break;
    case 'm':
        modeCommand(argc > 2 ? argv[2] : nullptr, argc > 3 ? argv[3] : "");
        break;
    case 'i':
        dos::exit(static_cast<uint8_t>(importCommand(argc, argv)));
    case 'w':
        watchCommand(argc, argv, interruptNumber);
        break;
    default:
        residentCommand(argc, argv, interruptNumber);
        break;
    }
}
