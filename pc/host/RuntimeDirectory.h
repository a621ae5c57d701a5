// The per-user directory that holds the sockets of the vectors between programs:
// $QUINT_RUNTIME_DIR when set, else $XDG_RUNTIME_DIR/quint, else /tmp/quint-<uid>. It is made
// with mode 0700 when missing, and used only when it is a real directory of this user that
// nobody else may enter: whoever else could write there could take a vector over or remove it.
#pragma once

#include <string>

namespace pc::host {

struct RuntimeDirectory {
    std::string path;
    std::string problem; // why the directory cannot be used; empty when it can
};

RuntimeDirectory runtimeDirectory();

} // namespace pc::host
