// Environment, exit actions, program exit and the program services, each through the current
// machine's backend.
#include <cstdlib>
#include <vector>

#include "pc/Dos.h"
#include "pc/DosHost.h"
#include "pc/Machine.h"
#include "pc/Process.h"

namespace dos {

namespace {
std::vector<void (*)()>& exitActions() {
    static std::vector<void (*)()> actions;
    return actions;
}
} // namespace

const char* environment(const char* name) {
    return pc::machine().backend().dosHost().environmentValue(name);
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
    pc::machine().backend().exitProgram(code);
    std::abort(); // no backend returns from a program's end; the compiler cannot see that
}

Result execute(const char* path, std::span<const char* const> args) {
    return pc::machine().backend().execute(pc::machine(), path, args);
}

uint16_t returnCode() {
    return pc::machine().backend().returnCode();
}

void terminateAndStayResident(uint8_t code) {
    pc::machine().backend().terminateAndStayResident(pc::machine(), code);
    std::abort();
}

bool startedByProgram() {
    return pc::machine().backend().startedByProgram();
}

const char* programPath() {
    return pc::machine().backend().programPath();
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
