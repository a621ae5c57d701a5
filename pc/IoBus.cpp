/*
 * Routes port accesses to devices by searching the attached ranges from newest to oldest, so the
 * latest match wins. Writes to an unclaimed port are dropped.
 */
#include "pc/IoBus.h"

#include <algorithm>

namespace pc {

void IoBus::attach(uint16_t base, uint16_t count, IoDevice& device) {
    ranges_.push_back({base, count, &device});
}

void IoBus::detach(IoDevice& device) {
    // Removes every range of the device; the bus does not own devices.
    std::erase_if(ranges_, [&](const Range& r) { return r.device == &device; });
}

const IoBus::Range* IoBus::find(uint16_t port) const {
    for (auto r = ranges_.rbegin(); r != ranges_.rend(); ++r) {
        // Base 60h with count 2 matches 60h and 61h, not 62h.
        if (port >= r->base && port - r->base < r->count) {
            return &*r;
        }
    }
    return nullptr;
}

uint8_t IoBus::in(uint16_t port) {
    const Range* r = find(port);
    return r ? r->device->read(static_cast<uint16_t>(port - r->base)) : 0xFF;
}

void IoBus::out(uint16_t port, uint8_t value) {
    if (const Range* r = find(port)) {
        r->device->write(static_cast<uint16_t>(port - r->base), value);
    }
}

} // namespace pc
