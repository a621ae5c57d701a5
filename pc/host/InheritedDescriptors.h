// The descriptors a host program was started with. Standard input, output and error that were
// closed are opened on /dev/null first thing, so that nothing the program opens later (its timer,
// its sockets, a serial line) gets their numbers and is taken for a standard stream. The others
// are whatever its starter left open: a resident closes them, it never uses them.
#pragma once

namespace pc::host {

// Opens the closed standard descriptors on /dev/null and notes the others that are open; call
// it before the program opens anything.
void takeInheritedDescriptors();
// Closes the descriptors noted as inherited, but `keep` (-1: none).
void closeInheritedDescriptors(int keep);

} // namespace pc::host
