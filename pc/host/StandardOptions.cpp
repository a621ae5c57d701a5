/*
 * Looks only at the first argument, and only once argc shows there is one; an option word further
 * along is ignored, and ending the program is left to the caller.
 */
#include "pc/host/StandardOptions.h"

#include "pc/host/HostEventLog.h"

#include <cstdio>
#include <cstring>

namespace pc::host {

bool answeredStandardOption(int argc, const char* const* argv, const char* usage) {
    if (argc < 2) {
        return false;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(usage, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", programName(), QUINT_VERSION);
        return true;
    }
    return false;
}

} // namespace pc::host
