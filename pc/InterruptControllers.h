// The AT's two 8259s: the master at ports 20h/21h with IRQ 0-7 on vectors 08h-0Fh, the slave at
// A0h/A1h with IRQ 8-15 on vectors 70h-77h, cascaded into the master's IRQ 2. A slave interrupt
// is in service on both controllers, so its handler ends with an end-of-interrupt to each.
#pragma once

#include "pc/IoBus.h"
#include "pc/Pic.h"

#include <cstdint>
#include <optional>

namespace pc {

class InterruptControllers {
public:
    static constexpr uint16_t masterBase = 0x20;
    static constexpr uint16_t slaveBase = 0xA0;
    static constexpr uint8_t cascadeLine = 2;

    explicit InterruptControllers(IoBus& bus);
    ~InterruptControllers();
    InterruptControllers(const InterruptControllers&) = delete;
    InterruptControllers& operator=(const InterruptControllers&) = delete;

    void setLine(uint8_t irq, bool high);
    void pulse(uint8_t irq);

    // The vector of the interrupt the CPU takes now, acknowledged on the controllers; none when
    // nothing unmasked outranks what is in service.
    std::optional<uint8_t> acknowledge();
    bool hasPending() const;

    Pic& master() { return master_; }
    Pic& slave() { return slave_; }

private:
    uint8_t cascadeRequest() const;

    IoBus& bus_;
    Pic master_{0x08};
    Pic slave_{0x70};
};

} // namespace pc
