// One PC per program: the cpu's interrupt flag, the I/O bus with the two interrupt controllers,
// the timer, the keyboard controller, the BIOS data area, the program's vector table and the clock
// with its event queue. There is always a current machine (`pc::machine()`): a process starts with
// a simulated one of its own, tests make fresh ones current with a `MachineScope`, and a host
// program makes a host machine current in main (pc/host/HostMachine.h).
#pragma once

#include "pc/BiosDataArea.h"
#include "pc/EventLog.h"
#include "pc/EventQueue.h"
#include "pc/InterruptControllers.h"
#include "pc/IoBus.h"
#include "pc/KeyboardController.h"
#include "pc/MachineBackend.h"
#include "pc/Vector.h"
#include "pc/WireTrace.h"

#include <array>
#include <cstdint>
#include <memory>

namespace pc {

class SimulatedPrograms;

class Machine {
public:
    // The timer chip's channel 0 with its full count: about 18.2 ticks a second.
    static constexpr Time tickPeriod = 65536;
    static constexpr uint8_t timerIrq = 0;
    static constexpr uint8_t timerVector = 0x08;
    static constexpr uint8_t userTickVector = 0x1C;

    // A simulated machine in virtual time, alone (no other program shares its vectors).
    Machine();
    // A simulated machine that shares vectors with the other machines of `programs`.
    explicit Machine(SimulatedPrograms& programs);
    explicit Machine(std::unique_ptr<MachineBackend> backend);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    IoBus& bus() { return bus_; }
    InterruptControllers& pics() { return pics_; }
    BiosDataArea& bios() { return bios_; }
    KeyboardController& keyboard() { return keyboard_; }
    EventQueue& events() { return events_; }
    MachineBackend& backend() { return *backend_; }
    EventLog& eventLog() { return eventLog_; }
    WireTrace& wireTrace() { return wireTrace_; }

    // The cpu. Enabling is a delivery point; idling enables and waits for the next interrupt.
    void disableInterrupts() { interruptFlag_ = false; }
    void enableInterrupts();
    bool interruptsEnabled() const { return interruptFlag_; }
    void idle();
    // Delivers what is pending and allowed now, nested in priority order; returns the count.
    int deliverInterrupts();
    // Depth of hardware interrupt handlers on the stack.
    int hardwareDepth() const { return hardwareDepth_; }

    // The program's own table entry, whatever other programs did since.
    const Vector& ownVector(uint8_t n) const { return vectors_[n]; }
    // As DOS get-vector and set-vector do it: a shared vector is the one every program sees.
    Vector getVector(uint8_t n);
    void setVector(uint8_t n, const Vector& vector);
    // Vectors between programs: all but the cpu's, the BIOS's, DOS's and the hardware IRQs'.
    static bool isShared(uint8_t n);

    // How many of the coming ticks the program spends without a sign outside (nothing sent,
    // nothing written) unless something comes in first: a host machine sleeps through them and
    // delivers them owed, in order, when it next wakes, before anything else runs. Asked at
    // every wait; null means none, every tick on time.
    using TickPolicy = uint32_t (*)();
    void setTickPolicy(TickPolicy quietTicks) { tickPolicy_ = quietTicks; }
    uint32_t quietTicks() const { return tickPolicy_ != nullptr ? tickPolicy_() : 0; }

    // A test moves virtual time: events run at their times, and each may interrupt the
    // program where it stands, as it would while the program idles.
    void advance(Time duration);
    void runTicks(uint32_t ticks) { advance(ticks * tickPeriod); }

private:
    void installBiosHandlers();
    void dispatch(uint8_t vector);

    std::unique_ptr<SimulatedPrograms> ownPrograms_;
    IoBus bus_;
    InterruptControllers pics_{bus_};
    BiosDataArea bios_;
    KeyboardController keyboard_{bus_, pics_, bios_};
    EventQueue events_;
    std::array<Vector, 256> vectors_{};
    EventLog eventLog_;
    TickPolicy tickPolicy_ = nullptr;
    WireTrace wireTrace_{events_, bios_};
    bool interruptFlag_ = true;
    int hardwareDepth_ = 0;
    std::unique_ptr<MachineBackend> backend_;
};

// The current machine.
Machine& machine();
// Makes `m` current for good (a host program's main).
void makeCurrent(Machine& m);

// Makes a machine current for a scope and restores the previous one after it.
class MachineScope {
public:
    explicit MachineScope(Machine& m);
    ~MachineScope();
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;

private:
    Machine* previous_;
};

} // namespace pc
