// The console of another program's call. The resident writes to it as the call's caller would
// have seen it, but a caller that does not take its output (a stopped terminal, a full pipe)
// must not hold the resident, whose ticks wait while a call is served: what the console does
// not take at once is dropped, and so is everything after it in that call.
#pragma once

#include <cstddef>

namespace pc::host {

struct CallerConsole {
    int fd = -1;
    bool dropping = false;
};

// While a call is served, `fd` is its caller's console; returns the console before, for `end`.
CallerConsole beginCallerConsole(int fd);
void endCallerConsole(const CallerConsole& previous);

// Console output: bounded to the caller's console while a call is served, else as any write.
void writeConsole(int fd, const void* bytes, std::size_t count);

} // namespace pc::host
