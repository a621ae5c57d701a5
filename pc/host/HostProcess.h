// Exec and terminate-and-stay-resident on the host: fork and exec, and a status pipe on which a
// child that stays resident reports it, since its exit status alone cannot say so. A program
// that a service manager runs stays in the foreground instead, as the process it started.
#pragma once

#include "pc/Dos.h"

#include <cstdint>
#include <span>

namespace pc {
class Machine;
}

namespace pc::host {

class HostBackend;

class HostProcess {
public:
    dos::Result execute(const char* path, std::span<const char* const> args);
    uint16_t returnCode() const { return lastReturnCode_; }
    // The program goes on as a detached background process serving `machine` until it is
    // stopped; it ends instead, with dos::residenceRefused, when `backend` cannot serve.
    [[noreturn]] void stayResident(HostBackend& backend, Machine& machine, uint8_t code);
    // A program started by a person or a service manager, not by another program, stays as the
    // process it is (attached to its standard streams) and tells the service manager once it
    // serves; one that cannot tell it ends with dos::residenceRefused.
    void stayInForeground() { foreground_ = true; }
    bool startedByProgram() const;
    const char* programPath() const;

private:
    uint16_t lastReturnCode_ = 0;
    bool foreground_ = false;
};

} // namespace pc::host
