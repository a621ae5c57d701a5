/*
 * Forwards the vector services to the current machine and runs handlers through the vector itself.
 * callInterrupt looks the vector up at each call, while chainTo uses the one its caller saved.
 */
#include "pc/Interrupts.h"

#include "pc/Machine.h"

namespace dos {

pc::Vector getVector(uint8_t n) {
    return pc::machine().getVector(n);
}

bool isFreeForPrograms(uint8_t n) {
    return pc::Machine::isShared(n) && getVector(n).isNull();
}

void setVector(uint8_t n, const pc::Vector& vector) {
    pc::machine().setVector(n, vector);
}

void readVectorTarget(const pc::Vector& vector, uint16_t offset, std::span<uint8_t> out) {
    vector.read(offset, out);
}

bool callInterrupt(uint8_t n, pc::Registers& regs, std::span<const uint8_t> data,
                   std::span<uint8_t> answer) {
    return pc::machine().getVector(n).call(regs, data, answer);
}

bool chainTo(const pc::Vector& previous, pc::Registers& regs, std::span<const uint8_t> data) {
    // Results come back in the registers; no answer buffer is passed on.
    return previous.call(regs, data);
}

} // namespace dos
