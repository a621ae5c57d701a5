/*
 * Forwards each call to the current machine, so callers need not include its header.
 */
#include "pc/Cpu.h"

#include "pc/Machine.h"

namespace pc {

void disableInterrupts() {
    machine().disableInterrupts();
}
void enableInterrupts() {
    machine().enableInterrupts();
}
bool interruptsEnabled() {
    return machine().interruptsEnabled();
}
void idle() {
    machine().idle();
}

} // namespace pc
