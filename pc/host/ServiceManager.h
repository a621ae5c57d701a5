// The service manager that started a program in the foreground (systemd, through
// $NOTIFY_SOCKET), told how the program is doing in one datagram of "KEY=value" lines.
#pragma once

namespace pc::host {

// Sends `state` ("READY=1") to the socket $NOTIFY_SOCKET names, an absolute path or "@" and an
// abstract name, and takes the variable out of the environment. True when it was sent or no
// manager asked for it; false (errno says why) when it could not be.
bool notifyServiceManager(const char* state);

} // namespace pc::host
