// The host program's machine. A host program's main starts with
//
//     pc::host::useHostMachine();
//
// which makes the one host machine of the process current for good. It is never destroyed, so
// static objects that talk to devices in their destructors still have it; at exit its wire trace
// is written out and its vectors are given up.
#pragma once

#include "pc/Machine.h"
#include "pc/host/HostBackend.h"

namespace pc::host {

Machine& useHostMachine();
// The host backend of the current machine, or null when the current machine is simulated.
HostBackend* hostBackend();

} // namespace pc::host
