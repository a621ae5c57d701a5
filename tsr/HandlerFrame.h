// The frame every resident handler runs in: it counts itself into `handlerDepth` with interrupts
// disabled, lets interrupts in while it acts when asked to, and on leaving counts itself out
// with interrupts disabled again and gives back the interrupt flag the interrupted code had, as
// the return from the interrupt does.
#pragma once

class HandlerFrame {
public:
    enum Interrupts : bool { keepDisabled = false, enable = true };

    explicit HandlerFrame(Interrupts whileActing);
    ~HandlerFrame();
    HandlerFrame(const HandlerFrame&) = delete;
    HandlerFrame& operator=(const HandlerFrame&) = delete;

private:
    bool interruptedFlag;
};
