// Owns a vector between programs and stays resident: pc_owner VECTOR SIGNATURE.
//   AH=01h  DS:DX = a name, its NUL, then a double: AX = the name's length, BX = the double
//           times 100
//   AH=05h  AX:DX = the resident's process id (low word in AX)
//   AH=06h  never returns: a resident hung in a call, which answers nobody from then on
//   AH=07h  copies probe.txt from the caller's directory to the caller's console
//   AH=08h  calls vector BL with AH=01h and the same data, and returns what it returned
//   AH=09h  AX = the timer ticks since AH=0Ah
//   AH=0Ah  starts counting ticks afresh
//   AH=0Bh  AX = the connections the resident has taken from its callers, this call's included
//   AH=0Ch  answers its whole answer buffer with the bytes 1, 2, 3 ... and the name at DS:DX
//           over their start; AX = the buffer's size
#include "pc/Interrupts.h"
#include "pc/Process.h"
#include "pc/host/CallerDescriptors.h"
#include "pc/host/HostMachine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::array<uint8_t, 28> record{0x90, 0xEA};
pc::host::CallerDescriptors caller{-1, -1};

void* enter(pc::host::CallerDescriptors c) {
    caller = c;
    return nullptr;
}
void leave(void*) {
    caller = {-1, -1};
}

void copyProbe() {
    const int fd = ::openat(caller.directory, "probe.txt", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof(buf));
    ::close(fd);
    if (n > 0) {
        [[maybe_unused]] ssize_t w = ::write(caller.console, buf, static_cast<size_t>(n));
    }
}

uint16_t ticks = 0;

void countTick(pc::Registers&, std::span<const uint8_t>) {
    ++ticks;
}

void handler(pc::Registers& regs, std::span<const uint8_t> data) {
    switch (regs.ah()) {
    case 0x01: {
        const std::size_t length = std::strlen(reinterpret_cast<const char*>(data.data()));
        double v = 0;
        if (length + 1 + sizeof(v) <= data.size()) {
            std::memcpy(&v, data.data() + length + 1, sizeof(v));
        }
        regs.ax = static_cast<uint16_t>(length);
        regs.bx = static_cast<uint16_t>(static_cast<int>(v * 100));
        break;
    }
    case 0x05:
        regs.ax = static_cast<uint16_t>(::getpid());
        regs.dx = static_cast<uint16_t>(::getpid() >> 16);
        break;
    case 0x06:
        for (;;) {
            ::pause();
        }
    case 0x07:
        copyProbe();
        break;
    case 0x08: {
        pc::Registers inner;
        inner.setAh(0x01);
        dos::callInterrupt(static_cast<uint8_t>(regs.bx), inner, data);
        regs.ax = inner.ax;
        regs.bx = inner.bx;
        break;
    }
    case 0x09:
        regs.ax = ticks;
        break;
    case 0x0A:
        ticks = 0;
        break;
    case 0x0B:
        regs.ax = static_cast<uint16_t>(pc::host::hostBackend()->exchange().connectionsTaken());
        break;
    case 0x0C: {
        const std::span<uint8_t> answer = pc::answerBuffer();
        for (std::size_t i = 0; i < answer.size(); ++i) {
            answer[i] = static_cast<uint8_t>(i + 1);
        }
        std::copy_n(data.begin(), std::min(data.size(), answer.size()), answer.begin());
        regs.ax = static_cast<uint16_t>(answer.size());
        break;
    }
    default:
        break;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return 9;
    }
    pc::host::useHostMachine();
    pc::host::setCallerContextHooks({pc::host::callerContextHooks().current, enter, leave});
    const auto n = static_cast<uint8_t>(std::strtoul(argv[1], nullptr, 16));
    std::strncpy(reinterpret_cast<char*>(record.data() + 10), argv[2], record.size() - 11);
    if (!dos::getVector(n).isNull()) {
        return 1;
    }
    dos::setVector(n, pc::Vector(handler, record));
    dos::setVector(0x1C, pc::Vector(countTick));
    dos::terminateAndStayResident(0);
}
