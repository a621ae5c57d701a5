// The simulated PC: virtual time that moves only when the program idles or a test advances it,
// and vectors shared in-process with the other machines of its simulated host.
#pragma once

#include "pc/MachineBackend.h"
#include "pc/SimulatedPrograms.h"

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

private:
    SimulatedPrograms& programs_;
    Machine* machine_ = nullptr;
};

} // namespace pc
