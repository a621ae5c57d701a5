// The caller's context that travels with an interrupt call between programs: the directory
// and the console on whose behalf DOS works, as descriptors. By default they come from and go to
// pc::CallerContext; a test program may install hooks of its own to see them.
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
