/*
 * Runs a machine in virtual time and its child programs inside the same process. Waiting runs the
 * next queued event instead of sleeping, and shared vectors go to the SimulatedPrograms that the
 * machines have in common. execute() gives a child its own machine and backend, and run() makes
 * that machine current and calls the program. An early exit jumps back into run() with the return
 * code, whose high byte decides whether the machine is kept.
 */
#include "pc/SimulatedBackend.h"

#include "pc/Machine.h"
#include "pc/Process.h"
#include "pc/StandardStreamsHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace pc {

namespace {

// Null selects the standard streams; a DosHostScope replaces the host for every simulated backend
// at once.
DosHost* installedHost = nullptr;

DosHost& standardStreams() {
    static StandardStreamsHost host;
    return host;
}

} // namespace

SimulatedBackend::~SimulatedBackend() {
    if (machine_) {
        programs_.leave(*machine_);
    }
}

void SimulatedBackend::start(Machine& machine) {
    machine_ = &machine;
    // The event only latches the request; the handler runs when the machine next delivers
    // interrupts.
    machine.events().every(Machine::tickPeriod, Machine::tickPeriod,
                           [&machine] { machine.pics().pulse(Machine::timerIrq); });
}

bool SimulatedBackend::wait(Machine& machine) {
    if (!machine.events().runNext(std::numeric_limits<Time>::max())) {
        // Nothing can ever wake this machine: a halt for good, which a test must not reach.
        std::fputs("simulated machine idles with nothing scheduled\n", stderr);
        std::abort();
    }
    // The halt is not over by itself: Machine::idle() keeps calling until an interrupt is
    // delivered.
    return false;
}

void SimulatedBackend::publish(Machine& machine, uint8_t n, const Vector& vector) {
    programs_.publish(machine, n, vector);
}

Vector SimulatedBackend::lookup(Machine& machine, uint8_t n) {
    return programs_.lookup(machine, n);
}

void SimulatedBackend::holdLineElsewhere(uint16_t base, bool held) {
    // Erasing first keeps a base in the list at most once, however often it is held.
    std::erase(heldLines_, base);
    if (held) {
        heldLines_.push_back(base);
    }
}

bool SimulatedBackend::lineHeldElsewhere(uint16_t base) const {
    return std::ranges::find(heldLines_, base) != heldLines_.end();
}

DosHost& SimulatedBackend::dosHost() {
    return installedHost ? *installedHost : standardStreams();
}

dos::Result SimulatedBackend::execute(Machine&, const char* path,
                                      std::span<const char* const> args) {
    const SimulatedPrograms::Program program = programs_.find(path);
    if (!program) {
        return {false, dos::errorFileNotFound};
    }
    auto backend = std::make_unique<SimulatedBackend>(programs_);
    // Taken before the backend moves into the machine; the object itself stays where it is.
    SimulatedBackend& child = *backend;
    child.startedByProgram_ = true;
    child.path_ = path;
    auto machine = std::make_unique<Machine>(std::move(backend));
    lastReturnCode_ = child.run(*machine, program, args);
    // 0305h keeps the child's machine alive; 0005h lets it be destroyed on return.
    if ((lastReturnCode_ & 0xFF00) == dos::residentTermination) {
        programs_.keepResident(std::move(machine));
    }
    return {true, 0};
}

uint16_t SimulatedBackend::run(Machine& machine, SimulatedPrograms::Program program,
                               std::span<const char* const> args) {
    MachineScope scope(machine);
    std::jmp_buf ending;
    // The buffer lives in this frame, so ending_ is set only while the program runs.
    ending_ = &ending;
    // The direct call gives 0 and runs the program; a jump from end() arrives with 1 and skips it,
    // with endingCode_ already set.
    if (setjmp(ending) == 0) {
        endingCode_ = static_cast<uint16_t>(dos::normalTermination | program(args));
    }
    ending_ = nullptr;
    return endingCode_;
}

void SimulatedBackend::end(uint16_t returnCode) {
    endingCode_ = returnCode;
    std::longjmp(*ending_, 1);
}

void SimulatedBackend::exitProgram(uint8_t code) {
    // Outside run() there is no frame to jump back to, so the whole process ends.
    if (!ending_) {
        std::exit(code);
    }
    end(static_cast<uint16_t>(dos::normalTermination | code));
}

void SimulatedBackend::terminateAndStayResident(Machine&, uint8_t code) {
    if (!ending_) {
        // No program started this one, so nothing could call it once it stayed.
        std::fputs("simulated program stays resident with nobody to return to\n", stderr);
        std::abort();
    }
    end(static_cast<uint16_t>(dos::residentTermination | code));
}

SimulatedBackend::DosHostScope::DosHostScope(DosHost& host) : previous_(installedHost) {
    installedHost = &host;
}

SimulatedBackend::DosHostScope::~DosHostScope() {
    installedHost = previous_;
}

} // namespace pc
