/*
 * Holds one active context for the whole process, initially the process's own; scopes replace and
 * restore it, so they must end in reverse order of creation.
 */
#include "pc/CallerContext.h"

namespace pc {

namespace {
CallerContext& active() {
    static CallerContext context = CallerContext::process();
    return context;
}
} // namespace

CallerContext CallerContext::process() {
    return {ownDirectory, standardOutput, standardOutput, standardError};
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
