// The processor as the system's code sees it: the interrupt flag and the halt-until-interrupt
// idle. Hardware interrupts are delivered only at delivery points (enabling interrupts, idling),
// nested on the current call stack, in the interrupt controllers' priority order.
#pragma once

namespace pc {

void disableInterrupts(); // CLI
void enableInterrupts();  // STI: a delivery point
bool interruptsEnabled();
void idle(); // STI; HLT: waits for the next interrupt and delivers it

} // namespace pc
