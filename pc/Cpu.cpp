#include "pc/Cpu.h"

namespace pc {

namespace {
bool interruptFlag = true;
}

void disableInterrupts() {
    interruptFlag = false;
}
void enableInterrupts() {
    interruptFlag = true;
}
bool interruptsEnabled() {
    return interruptFlag;
}
void idle() {
    interruptFlag = true;
}

} // namespace pc
