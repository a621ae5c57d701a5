#include "cli/ResidentClient.h"

#include <cstring>

#include "config/StandardOutput.h"
#include "pc/Dos.h"

// There is no way yet to reach a resident tuner, so it is never present.
void residentCommand(int, const char* const*, uint16_t) {
    printLine("Quintrel TSR is not loaded");
}

// quinttsr cannot be started yet: the start fails as for a missing program.
void loadCommand(uint16_t) {
    const char* reason = dos::errorText(dos::errorFileNotFound);
    dos::write(dos::stderrHandle, "FAIL: ", 6);
    dos::write(dos::stderrHandle, reason, static_cast<uint16_t>(std::strlen(reason)));
    dos::write(dos::stderrHandle, "\n", 1);
}
