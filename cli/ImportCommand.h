// quint import: quint.cfg sections from SatNOGS DB's transmitter list and Gpredict's transponder
// files, printed on standard output for the operator to read and append. It changes no file.
#pragma once

// argv[1] is the command word. The exit status: 0 when every file was read and the sections
// printed (entries skipped are said on standard error), else 1 after one line saying why, with
// nothing printed on standard output.
int importCommand(int argc, const char* const* argv);
