// What every Unix socket between the user's programs needs: an address for a path, and the
// check that the program at the other end is the same user's.
#pragma once

#include <string>
#include <sys/un.h>

namespace pc::host {

// False when the path is too long for a socket address.
bool fillAddress(sockaddr_un& addr, const std::string& path);
bool peerIsUs(int fd);

} // namespace pc::host
