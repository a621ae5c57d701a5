// The programs of one simulated host: machines in one process that share the vectors between
// programs, as the programs of one user do on the host. A call to another machine's vector runs
// its handler with that machine current, and returns to the caller's.
#pragma once

#include "pc/Vector.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace pc {

class Machine;

class SimulatedPrograms {
public:
    SimulatedPrograms() = default;
    SimulatedPrograms(const SimulatedPrograms&) = delete;
    SimulatedPrograms& operator=(const SimulatedPrograms&) = delete;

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
};

} // namespace pc
