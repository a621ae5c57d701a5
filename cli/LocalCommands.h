// The commands of quint that work only on quint.cfg and quint.sel.
#pragma once

// Each command is true when it did what it says: verify found no error, mode recorded the
// selection.
void printUsage();
bool verifyCommand();
// name is null when none was given; modeName is empty for the satellite's first section.
bool modeCommand(const char* name, const char* modeName);
