// The programs of one simulated host: machines in one process that share the vectors between
// programs, as the programs of one user do on the host. A call to another machine's vector runs
// its handler with that machine current, and returns to the caller's. Programs installed under a
// path can be executed in-process, each on a machine of its own; a resident one's machine lives
// on with the programs.
#pragma once

#include "pc/Vector.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pc {

class Machine;

class SimulatedPrograms {
public:
    SimulatedPrograms() = default;
    ~SimulatedPrograms();
    SimulatedPrograms(const SimulatedPrograms&) = delete;
    SimulatedPrograms& operator=(const SimulatedPrograms&) = delete;

    // A program's main: it ends by returning its exit code, by dos::exit or by staying resident,
    // with nothing of its own left on the stack to destroy, as the last thing it does. The exit
    // actions it runs are the process's.
    using Program = uint8_t (*)(std::span<const char* const> args);
    void install(const std::string& path, Program program);
    // The program installed under `path`, or null.
    Program find(const std::string& path) const;
    // A program that stayed resident: its machine serves its vectors until the programs end.
    void keepResident(std::unique_ptr<Machine> machine);

    void publish(Machine& owner, uint8_t n, const Vector& vector);
    Vector lookup(Machine& viewer, uint8_t n);
    // The program ended: what it owned reads as null, and calls to it run nothing.
    void leave(Machine& machine);

    // A program's presence: cleared when it ends, so saved vectors of it go dead.
    struct Presence {
        Machine* machine;
    };

private:
    struct Owner {
        std::shared_ptr<Presence> presence;
        uint8_t vector;
    };
    std::shared_ptr<Presence> presenceOf(Machine& machine);

    std::map<Machine*, std::shared_ptr<Presence>> presences_;
    std::array<Owner, 256> owners_{};
    std::map<std::string, Program> installed_;
    // Last, so that the residents leave while the vectors they own are still known.
    std::vector<std::unique_ptr<Machine>> residents_;
};

} // namespace pc
