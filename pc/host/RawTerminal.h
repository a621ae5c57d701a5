// The program's terminal read key by key: once asked for a key, standard input (when it is a
// terminal) gives each byte as typed, without echo and without turning Ctrl-C into a signal, and
// without waiting for one. The terminal is set back as it was when the program ends, also by
// SIGTERM, SIGHUP or SIGQUIT.
#pragma once

namespace pc::host {

// Whether standard input is a terminal.
bool inputIsTerminal();
// The next byte typed, -1 when none is waiting or the input is no terminal.
int typedByte();

} // namespace pc::host
