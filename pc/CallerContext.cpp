#include "pc/CallerContext.h"

#include "pc/host/HostFiles.h"

namespace pc {

namespace {
CallerContext& active() {
    static CallerContext context = CallerContext::process();
    return context;
}
} // namespace

CallerContext CallerContext::process() {
    return {host::currentDirectory, host::standardOutput, host::standardOutput,
            host::standardError};
}

const CallerContext& CallerContext::current() {
    return active();
}

CallerContext::Scope::Scope(const CallerContext& context) : previous(active()) {
    active() = context;
}

CallerContext::Scope::~Scope() {
    active() = previous;
}

} // namespace pc
