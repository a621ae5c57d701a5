/*
 * Selects the host machine, runs quint and exits with its result cut to eight bits.
 */
#include "cli/Quint.h"
#include "pc/Dos.h"
#include "pc/host/HostMachine.h"

#include <cstdint>

int main(int argc, char** argv) {
    pc::host::useHostMachine();
    dos::exit(static_cast<uint8_t>(runQuint(argc, argv)));
}
