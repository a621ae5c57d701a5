/*
 * Brackets a handler's work: the constructor reads the interrupt flag before it disables
 * interrupts, so that the destructor can restore it.
 */
#include "tsr/HandlerFrame.h"

#include "pc/Cpu.h"
#include "tsr/Resident.h"

HandlerFrame::HandlerFrame(Interrupts whileActing) : interruptedFlag(pc::interruptsEnabled()) {
    pc::disableInterrupts();
    ++resident::handlerDepth;
    if (whileActing == enable) {
        pc::enableInterrupts();
    }
}

HandlerFrame::~HandlerFrame() {
    pc::disableInterrupts();
    --resident::handlerDepth;
    if (interruptedFlag) {
        pc::enableInterrupts();
    }
}
