// The caller's context that travels with an interrupt call between programs: the directory
// and the console on whose behalf DOS works, as descriptors. The DOS services install hooks
// here; without them a call carries this program's current directory and standard output, and
// serving a call changes nothing.
#pragma once

namespace pc::host {

struct CallerDescriptors {
    int directory;
    int console;
};

struct CallerContextHooks {
    // The context an outgoing call carries (descriptors stay owned by the hooks).
    CallerDescriptors (*current)();
    // Serving a call: DOS works for the caller from here; returns what `leave` restores. The
    // descriptors are valid until `leave` returns.
    void* (*enter)(CallerDescriptors caller);
    void (*leave)(void* saved);
};

void setCallerContextHooks(const CallerContextHooks& hooks);
const CallerContextHooks& callerContextHooks();

} // namespace pc::host
