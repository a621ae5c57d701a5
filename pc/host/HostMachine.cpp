#include "pc/host/HostMachine.h"

#include "pc/host/InheritedDescriptors.h"

#include <cstdlib>

namespace pc::host {

namespace {

Machine* hostMachine = nullptr;

// The trace's last burst (a resident's last commands to its radios) is written, and the
// vectors are given up.
void finishAtExit() {
    hostMachine->wireTrace().stop();
    if (HostBackend* backend = dynamic_cast<HostBackend*>(&hostMachine->backend())) {
        backend->exchange().releaseAll();
    }
}

} // namespace

Machine& useHostMachine() {
    if (!hostMachine) {
        takeInheritedDescriptors();
        hostMachine = new Machine(std::make_unique<HostBackend>());
        std::atexit(finishAtExit);
    }
    makeCurrent(*hostMachine);
    return *hostMachine;
}

HostBackend* hostBackend() {
    return dynamic_cast<HostBackend*>(&machine().backend());
}

} // namespace pc::host
