// Hooks a vector that another program owns and stays resident: pc_hook VECTOR. AH=06h returns
// in AX how many calls the hook has seen; every other call goes on to the previous owner.
#include "pc/Interrupts.h"
#include "pc/Process.h"
#include "pc/host/HostMachine.h"

#include <array>
#include <cstdlib>

namespace {

constexpr std::array<uint8_t, 15> record{0x90, 0xEA, 0, 0, 0, 0, 0, 0, 0, 0, 'H', 'o', 'o', 'k'};
pc::Vector previous;
uint16_t calls = 0;

void hook(pc::Registers& regs, std::span<const uint8_t> data) {
    ++calls;
    if (regs.ah() == 0x06) {
        regs.ax = calls;
        return;
    }
    dos::chainTo(previous, regs, data);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 9;
    }
    pc::host::useHostMachine();
    const auto n = static_cast<uint8_t>(std::strtoul(argv[1], nullptr, 16));
    previous = dos::getVector(n);
    if (previous.isNull()) {
        return 2;
    }
    dos::setVector(n, pc::Vector(hook, record));
    dos::terminateAndStayResident(0);
}
