// The commands of quint that work only on quint.cfg and quint.sel.
#pragma once

void printUsage();
void verifyCommand();
// name is null when none was given; modeName is empty for the satellite's first section.
void modeCommand(const char* name, const char* modeName);
