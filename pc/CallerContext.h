// The program on whose behalf DOS works: its current directory, its console and the host
// descriptors behind standard output and standard error. An interrupt call from another program
// carries that program's context, and the side serving the call works in it until it returns.
#pragma once

namespace pc {

struct CallerContext {
    // The process's own current directory as the host names it, and its standard streams.
    static constexpr int ownDirectory = -100;
    static constexpr int standardInput = 0;
    static constexpr int standardOutput = 1;
    static constexpr int standardError = 2;

    int directoryFd; // host directory descriptor against which plain names resolve
    int consoleFd;   // direct console output
    int stdoutFd;    // behind handle 1
    int stderrFd;    // behind handle 2

    // The process's own context: its current directory and its standard output and error.
    static CallerContext process();
    static const CallerContext& current();

    // Works in another context for the lifetime of the scope (a served call, a test), then
    // returns to the one before. The descriptors stay owned by whoever passed them in.
    class Scope;
};

class CallerContext::Scope {
public:
    explicit Scope(const CallerContext& context);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    CallerContext previous;
};

} // namespace pc
