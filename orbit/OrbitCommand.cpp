#include "orbit/OrbitCommand.h"

#include "config/ConfigText.h"
#include "config/StandardOutput.h"
#include "orbit/OrbitDriver.h"

#include <cstring>
#include <span>

namespace {

void printWord(const char* label, uint16_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    char text[5] = {};
    for (int i = 0; i < 4; ++i) {
        text[i] = digits[(value >> (12 - 4 * i)) & 0xF];
    }
    printText(label);
    printText(text);
}

void printUsage() {
    printLine("orbitdrv resident           stay resident as the orbit driver");
    printLine("orbitdrv select SATELLITE   announce the tracked satellite (FBh)");
    printLine("orbitdrv switch VALUE       tuning on (not 0) or off (FEh)");
}

void call(pc::Registers regs, std::span<const uint8_t> data = {}) {
    if (!orbit::callOrbit(regs, data)) {
        printLine("OrbitDRV is not loaded");
        return;
    }
    printWord("AX=", regs.ax);
    printWord(" BX=", regs.bx);
    printWord(" CX=", regs.cx);
    printNewline();
}

} // namespace

void runOrbitCommand(int argc, const char* const* argv) {
    if (argc < 3) {
        printUsage();
        return;
    }
    const char* argument = argv[2];
    pc::Registers regs;
    if (std::strcmp(argv[1], "select") == 0) {
        regs.setAh(orbit::selectFunction);
        call(regs, {reinterpret_cast<const uint8_t*>(argument), std::strlen(argument) + 1});
    } else if (std::strcmp(argv[1], "switch") == 0) {
        regs.setAh(orbit::switchFunction);
        regs.setAl(static_cast<uint8_t>(config::decimalWord(argument)));
        call(regs);
    } else {
        printUsage();
    }
}
