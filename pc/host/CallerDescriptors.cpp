#include "pc/host/CallerDescriptors.h"

#include "pc/CallerContext.h"
#include "pc/host/CallerConsole.h"

#include <fcntl.h>
#include <unistd.h>

namespace pc::host {

namespace {

// A call carries a real descriptor: the process's own directory is opened once for that.
int sendableDirectory(int directoryFd) {
    if (directoryFd != CallerContext::ownDirectory) {
        return directoryFd;
    }
    static const int own = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return own;
}

CallerDescriptors currentContext() {
    const CallerContext& context = CallerContext::current();
    return {sendableDirectory(context.directoryFd), context.consoleFd};
}

// While a call is served, names resolve in the caller's directory and the console is the
// caller's; this program's own standard streams stay as they are.
struct CallerScope {
    CallerContext::Scope context;
    CallerConsole console;
};

void* enterCaller(CallerDescriptors caller) {
    CallerContext context = CallerContext::current();
    context.directoryFd = caller.directory;
    context.consoleFd = caller.console;
    return new CallerScope{CallerContext::Scope(context), beginCallerConsole(caller.console)};
}

void leaveCaller(void* saved) {
    auto* scope = static_cast<CallerScope*>(saved);
    endCallerConsole(scope->console);
    delete scope;
}

CallerContextHooks hooks{currentContext, enterCaller, leaveCaller};

} // namespace

void setCallerContextHooks(const CallerContextHooks& h) {
    hooks = h;
}

const CallerContextHooks& callerContextHooks() {
    return hooks;
}

} // namespace pc::host
