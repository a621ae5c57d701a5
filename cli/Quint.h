// quint: one command per run, chosen by the first character of the command word.
#pragma once

// Carries out the command of the argument vector (argv[0] is the program). quint always ends
// with status 0, so nothing is returned.
void runQuint(int argc, const char* const* argv);
