// Exec and terminate-and-stay-resident on the host: fork and exec, and a status pipe on which a
// child that stays resident reports it, since its exit status alone cannot say so.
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
    bool startedByProgram() const;
    const char* programPath() const;

private:
    uint16_t lastReturnCode_ = 0;
};

} // namespace pc::host
