// What differs between a simulated PC and one on the host: where time and device events come
// from, how vectors are shared with the other programs of the user, what lies under the DOS
// services and how programs start, end and stay resident.
#pragma once

#include "pc/Dos.h"
#include "pc/Vector.h"

#include <cstdint>
#include <span>

namespace pc {

class DosHost;
class Machine;

class MachineBackend {
public:
    virtual ~MachineBackend() = default;

    // Once the machine is built: starts the timer and fills the BIOS data area.
    virtual void start(Machine& machine) = 0;
    // A delivery point: raises what has come due by now, without waiting.
    virtual void catchUp(Machine& machine) = 0;
    // The halt: waits until something was raised. True when the halt is over whatever is
    // pending: it delivered interrupts itself, served another program's call, or the program
    // is asked to stop.
    virtual bool wait(Machine& machine) = 0;

    // Vectors shared between programs: `vector` becomes what every program sees at n.
    virtual void publish(Machine& machine, uint8_t n, const Vector& vector) = 0;
    // What the program sees at shared vector n; null when nobody owns it. An owner that is gone
    // may be found only when the vector is called or asked whether it is null.
    virtual Vector lookup(Machine& machine, uint8_t n) = 0;

    // The program set one of its own vectors (a hardware interrupt's, say): a backend may start
    // what the vector's device needs only now, for the programs that use it.
    virtual void ownVectorSet(Machine& machine, uint8_t n) {
        (void)machine;
        (void)n;
    }

    // Whether the device behind the serial or printer port at `base` could not be had because
    // another program holds it. A port whose radio never answers cannot tell that from its
    // registers: a held tty reads as a three-wire cable does.
    virtual bool lineHeldElsewhere(uint16_t base) const {
        (void)base;
        return false;
    }

    // A line of the event log (pc/EventLog.h), after the machine kept it.
    virtual void logEvent(const char* line) { (void)line; }

    // Files, standard streams, console and environment of the DOS services.
    virtual DosHost& dosHost() = 0;

    // The program services of pc/Process.h and the end of dos::exit, for the program on this
    // machine.
    virtual dos::Result execute(Machine& machine, const char* path,
                                std::span<const char* const> args) = 0;
    virtual uint16_t returnCode() const = 0;
    [[noreturn]] virtual void exitProgram(uint8_t code) = 0;
    [[noreturn]] virtual void terminateAndStayResident(Machine& machine, uint8_t code) = 0;
    virtual bool startedByProgram() const = 0;
    virtual const char* programPath() const = 0;
};

} // namespace pc
