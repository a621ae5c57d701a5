#include "pc/SimulatedBackend.h"

#include "pc/Machine.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace pc {

SimulatedBackend::~SimulatedBackend() {
    if (machine_) {
        programs_.leave(*machine_);
    }
}

void SimulatedBackend::start(Machine& machine) {
    machine_ = &machine;
    machine.events().every(Machine::tickPeriod, Machine::tickPeriod,
                           [&machine] { machine.pics().pulse(Machine::timerIrq); });
}

bool SimulatedBackend::wait(Machine& machine) {
    if (!machine.events().runNext(std::numeric_limits<Time>::max())) {
        // Nothing can ever wake this machine: a halt for good, which a test must not reach.
        std::fputs("simulated machine idles with nothing scheduled\n", stderr);
        std::abort();
    }
    return false;
}

void SimulatedBackend::publish(Machine& machine, uint8_t n, const Vector& vector) {
    programs_.publish(machine, n, vector);
}

Vector SimulatedBackend::lookup(Machine& machine, uint8_t n) {
    return programs_.lookup(machine, n);
}

} // namespace pc
