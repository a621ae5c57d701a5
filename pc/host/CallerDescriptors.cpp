#include "pc/host/CallerDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace pc::host {

namespace {

CallerDescriptors ownContext() {
    static const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return {directory, STDOUT_FILENO};
}
void* enterNothing(CallerDescriptors) {
    return nullptr;
}
void leaveNothing(void*) {}

CallerContextHooks hooks{ownContext, enterNothing, leaveNothing};

} // namespace

void setCallerContextHooks(const CallerContextHooks& h) {
    hooks = h;
}

const CallerContextHooks& callerContextHooks() {
    return hooks;
}

} // namespace pc::host
