// The per-user directory that holds the sockets of the vectors between programs:
// $QUINT_RUNTIME_DIR when set (tests), else $XDG_RUNTIME_DIR/quint, else /tmp/quint-<uid>.
// Each is created with mode 0700; the one under /tmp, where anybody may have made it first, is
// used only when it is a real directory of this user that nobody else can enter.
#pragma once

#include <string>

namespace pc::host {

// Empty when no safe directory could be had.
std::string runtimeDirectory();

} // namespace pc::host
