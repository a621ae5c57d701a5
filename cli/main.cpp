#include "cli/Quint.h"
#include "pc/Dos.h"
#include "pc/host/HostMachine.h"

int main(int argc, char** argv) {
    pc::host::useHostMachine();
    runQuint(argc, argv);
    dos::exit(0);
}
