// Opening a device by the name the user gave: the name may be a link (/dev/input/by-id/...,
// which is what names the device), but what is opened is only the character device at its end,
// and only that very one.
#pragma once

#include <string>

namespace pc::host {

// A descriptor of the character device `name` names, opened with `flags` (O_CLOEXEC and
// O_NOFOLLOW are added); -1 with errno set when it is missing or not a character device
// (ENODEV then).
int openCharacterDevice(const std::string& name, int flags);

} // namespace pc::host
