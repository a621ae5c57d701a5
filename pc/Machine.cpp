/*
 * Carries interrupts from the controllers to a program's handlers and moves the machine's clock.
 * Events raise requests; deliverInterrupts() acknowledges them one by one while the interrupt flag
 * is set and dispatches each through the vector table. The backend supplies time, waiting and the
 * vectors shared between programs. A static pointer names the current machine, which handlers such
 * as the BIOS tick work on because they are passed none.
 */
#include "pc/Machine.h"

#include "pc/SimulatedBackend.h"
#include "pc/SimulatedPrograms.h"

namespace pc {

namespace {

Machine* current = nullptr;

Machine& defaultMachine() {
    static Machine m;
    return m;
}

constexpr uint8_t firstSlaveVector = 0x70;

// Vectors from 70h up come through the slave, which interrupts by way of the master, so both need
// the end-of-interrupt; vector 08h needs only the master's.
void endOfInterrupt(Machine& m, uint8_t vector) {
    if (vector >= firstSlaveVector) {
        m.bus().out(InterruptControllers::slaveBase, Pic::nonSpecificEoi);
    }
    m.bus().out(InterruptControllers::masterBase, Pic::nonSpecificEoi);
}

// The BIOS's IRQ 0 handler: counts the tick, calls the user tick, then ends the interrupt, so
// the user tick runs with the timer still in service.
void biosTimerInterrupt(Registers&, std::span<const uint8_t>) {
    Machine& m = machine();
    m.bios().countTick();
    Registers regs{};
    m.getVector(Machine::userTickVector).call(regs);
    endOfInterrupt(m, Machine::timerVector);
}

} // namespace

Machine::Machine() : ownPrograms_(std::make_unique<SimulatedPrograms>()) {
    // The backend is given a reference to the programs, so they must exist first.
    backend_ = std::make_unique<SimulatedBackend>(*ownPrograms_);
    installBiosHandlers();
    backend_->start(*this);
}

Machine::Machine(SimulatedPrograms& programs)
    : Machine(std::make_unique<SimulatedBackend>(programs)) {}

Machine::Machine(std::unique_ptr<MachineBackend> backend) : backend_(std::move(backend)) {
    installBiosHandlers();
    backend_->start(*this);
}

void Machine::installBiosHandlers() {
    vectors_[timerVector] = Vector(biosTimerInterrupt);
    vectors_[KeyboardController::biosVector] = Vector(KeyboardController::biosService);
}

Machine::~Machine() {
    if (current == this) {
        current = nullptr;
    }
    // The backend goes while the other members are still alive: SimulatedBackend's destructor
    // passes the machine on.
    backend_.reset();
}

void Machine::enableInterrupts() {
    interruptFlag_ = true;
    backend_->catchUp(*this);
    deliverInterrupts();
}

void Machine::idle() {
    interruptFlag_ = true;
    backend_->catchUp(*this);
    if (deliverInterrupts() > 0) {
        return;
    }
    // An event may raise nothing deliverable, for example a masked line, so the halt goes on until
    // a handler ran or the backend ends it.
    for (;;) {
        const bool over = backend_->wait(*this);
        if (deliverInterrupts() > 0 || over) {
            return;
        }
    }
}

int Machine::deliverInterrupts() {
    int delivered = 0;
    while (interruptFlag_) {
        const auto vector = pics_.acknowledge();
        if (!vector) {
            break;
        }
        // A handler that enables interrupts re-enters this loop, where lines still in service hold
        // back their own and lower priorities.
        dispatch(*vector);
        ++delivered;
    }
    return delivered;
}

void Machine::dispatch(uint8_t vector) {
    // The interrupt gate clears the flag; the handler's IRET sets it again.
    interruptFlag_ = false;
    ++hardwareDepth_;
    Registers regs{};
    const Vector handler = vectors_[vector]; // the handler may replace its own vector
    if (!handler.call(regs)) {
        // No handler: the BIOS's default one only ends the interrupt.
        endOfInterrupt(*this, vector);
    }
    --hardwareDepth_;
    interruptFlag_ = true;
}

// For example, 60h and 78h are shared, while 21h and 70h to 77h are the program's own.
bool Machine::isShared(uint8_t n) {
    constexpr uint8_t firstProgramVector = 0x30;
    constexpr uint8_t lastSlaveVector = 0x77;
    return n >= firstProgramVector && !(n >= firstSlaveVector && n <= lastSlaveVector);
}

Vector Machine::getVector(uint8_t n) {
    return isShared(n) ? backend_->lookup(*this, n) : vectors_[n];
}

void Machine::setVector(uint8_t n, const Vector& vector) {
    // The own table is written for shared vectors too, so ownVector() keeps this entry whatever is
    // published later.
    vectors_[n] = vector;
    if (isShared(n)) {
        backend_->publish(*this, n, vector);
    } else {
        backend_->ownVectorSet(*this, n);
    }
}

void Machine::advance(Time duration) {
    const Time target = events_.now() + duration;
    while (events_.runNext(target)) {
        // Delivering after each event lets its handler run at that event's time, not at the
        // target.
        deliverInterrupts();
    }
    events_.setNow(target);
}

Machine& machine() {
    return current ? *current : defaultMachine();
}

void makeCurrent(Machine& m) {
    current = &m;
}

MachineScope::MachineScope(Machine& m) : previous_(current) {
    current = &m;
}

MachineScope::~MachineScope() {
    current = previous_;
}

} // namespace pc
