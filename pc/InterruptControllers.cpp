#include "pc/InterruptControllers.h"

namespace pc {

InterruptControllers::InterruptControllers(IoBus& bus) : bus_(bus) {
    bus_.attach(masterBase, 2, master_);
    bus_.attach(slaveBase, 2, slave_);
}

// The bus holds plain pointers to both controllers, so they must be detached before they go.
InterruptControllers::~InterruptControllers() {
    bus_.detach(master_);
    bus_.detach(slave_);
}

void InterruptControllers::setLine(uint8_t irq, bool high) {
    (irq < 8 ? master_ : slave_).setLine(irq & 7, high);
}

void InterruptControllers::pulse(uint8_t irq) {
    (irq < 8 ? master_ : slave_).pulse(irq & 7);
}

uint8_t InterruptControllers::cascadeRequest() const {
    return slave_.pendingLine() >= 0 ? static_cast<uint8_t>(1u << cascadeLine) : 0;
}

bool InterruptControllers::hasPending() const {
    return master_.pendingLine(cascadeRequest()) >= 0;
}

std::optional<uint8_t> InterruptControllers::acknowledge() {
    const uint8_t cascade = cascadeRequest();
    const int line = master_.pendingLine(cascade);
    if (line < 0) {
        return std::nullopt;
    }
    if (line == cascadeLine && cascade) {
        master_.acknowledge(line);
        return slave_.acknowledge(slave_.pendingLine());
    }
    return master_.acknowledge(line);
}

} // namespace pc
