// Environment, exit actions and program exit.
#include <vector>

#include "pc/Dos.h"
#include "pc/Process.h"
#include "pc/host/HostFiles.h"

namespace dos {

namespace {
std::vector<void (*)()>& exitActions() {
    static std::vector<void (*)()> actions;
    return actions;
}
} // namespace

const char* environment(const char* name) {
    return pc::host::environmentValue(name);
}

void atExit(void (*action)()) {
    exitActions().push_back(action);
}

void runExitActions() {
    // Each action runs once, even when one of them registers or exits again.
    while (!exitActions().empty()) {
        void (*action)() = exitActions().back();
        exitActions().pop_back();
        action();
    }
}

void exit(uint8_t code) {
    runExitActions();
    pc::host::terminateProcess(code);
}

const char* errorText(uint16_t code) {
    switch (code) {
    case errorFileNotFound:
        return "File not found";
    case errorPathNotFound:
        return "Path not found";
    case errorTooManyOpenFiles:
        return "Too many open files";
    case errorAccessDenied:
        return "Access denied";
    case errorInvalidHandle:
        return "Invalid handle";
    case errorNotEnoughMemory:
        return "Insufficient memory";
    case errorBadFormat:
        return "Invalid format";
    case errorWriteFault:
        return "Write fault";
    case errorReadFault:
        return "Read fault";
    case errorLockViolation:
        return "Lock violation";
    default:
        return "Unknown error";
    }
}

} // namespace dos
