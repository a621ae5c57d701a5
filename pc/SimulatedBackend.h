// The simulated PC: virtual time that moves only when the program idles or a test advances it,
// vectors shared in-process with the other machines of its simulated host, and programs of that
// host executed in-process.
#pragma once

#include "pc/MachineBackend.h"
#include "pc/SimulatedPrograms.h"

#include <csetjmp>
#include <string>
#include <vector>

namespace pc {

class SimulatedBackend : public MachineBackend {
public:
    explicit SimulatedBackend(SimulatedPrograms& programs) : programs_(programs) {}
    ~SimulatedBackend() override;

    void start(Machine& machine) override;
    void catchUp(Machine&) override {}
    bool wait(Machine& machine) override;
    void publish(Machine& machine, uint8_t n, const Vector& vector) override;
    Vector lookup(Machine& machine, uint8_t n) override;

    // The installed host (see DosHostScope).
    DosHost& dosHost() override;
    // Runs a program installed in the simulated host on a machine of its own, to its end.
    dos::Result execute(Machine& machine, const char* path,
                        std::span<const char* const> args) override;
    uint16_t returnCode() const override { return lastReturnCode_; }
    // A started program's end returns to the program that started it; the first program's end
    // is the process's.
    [[noreturn]] void exitProgram(uint8_t code) override;
    [[noreturn]] void terminateAndStayResident(Machine& machine, uint8_t code) override;
    bool startedByProgram() const override { return startedByProgram_; }
    const char* programPath() const override { return path_.c_str(); }

    // Another program takes the device behind the port at `base`, or lets it go.
    void holdLineElsewhere(uint16_t base, bool held);
    bool lineHeldElsewhere(uint16_t base) const override;

    // The host under every simulated machine's DOS services for the scope's lifetime (the POSIX
    // files of a test directory, say). Outside any scope: the process's standard streams only.
    class DosHostScope;

private:
    [[noreturn]] void end(uint16_t returnCode);
    uint16_t run(Machine& machine, SimulatedPrograms::Program program,
                 std::span<const char* const> args);

    SimulatedPrograms& programs_;
    Machine* machine_ = nullptr;
    uint16_t lastReturnCode_ = 0;
    // A started program's: its path, and where its end returns to while it runs.
    bool startedByProgram_ = false;
    std::string path_;
    std::jmp_buf* ending_ = nullptr;
    uint16_t endingCode_ = 0;
    std::vector<uint16_t> heldLines_;
};

class SimulatedBackend::DosHostScope {
public:
    explicit DosHostScope(DosHost& host);
    ~DosHostScope();
    DosHostScope(const DosHostScope&) = delete;
    DosHostScope& operator=(const DosHostScope&) = delete;

private:
    DosHost* previous_;
};

} // namespace pc
