#include "pc/host/HostMachine.h"

#include <cstdlib>

namespace pc::host {

namespace {

Machine* hostMachine = nullptr;

void releaseVectors() {
    if (HostBackend* backend = dynamic_cast<HostBackend*>(&hostMachine->backend())) {
        backend->exchange().releaseAll();
    }
}

} // namespace

Machine& useHostMachine() {
    if (!hostMachine) {
        hostMachine = new Machine(std::make_unique<HostBackend>());
        std::atexit(releaseVectors);
    }
    makeCurrent(*hostMachine);
    return *hostMachine;
}

HostBackend* hostBackend() {
    return dynamic_cast<HostBackend*>(&machine().backend());
}

} // namespace pc::host
