/*
 * Sends single-byte console output and key polling to the current machine's host; output goes to
 * the console descriptor of the current caller's context.
 */
#include "pc/CallerContext.h"
#include "pc/Dos.h"
#include "pc/DosHost.h"
#include "pc/Machine.h"

namespace dos {

namespace {
constexpr uint8_t readKeyRequest = 0xFF;
}

void directConsoleOutput(uint8_t dl) {
    // FFh requests input, so it is not printed.
    if (dl == readKeyRequest) {
        return;
    }
    pc::machine().backend().dosHost().writeConsole(pc::CallerContext::current().consoleFd, &dl, 1);
}

int directConsoleInput() {
    return pc::machine().backend().dosHost().consoleKey();
}

bool consoleHasKeys() {
    return pc::machine().backend().dosHost().consoleHasKeys();
}

} // namespace dos
