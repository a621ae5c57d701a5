// quint: one command per run, chosen by the first character of the command word.
#pragma once

// Carries out the command of the argument vector (argv[0] is the program) and gives the exit
// status: 0 when the command did what it says, 1 when it failed or found errors.
int runQuint(int argc, const char* const* argv);
