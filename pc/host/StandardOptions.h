// The options every program of the station takes as its first word: --help (or -h) prints the
// program's usage, --version its name and version, both on standard output; nothing is started.
#pragma once

namespace pc::host {

// True when argv[1] was one of them and has been answered: the program then exits with 0.
bool answeredStandardOption(int argc, const char* const* argv, const char* usage);

} // namespace pc::host
