/*
 * Prints the errors that the inherited parser meets, with the section and line being read, and
 * sets the flag that ends the parse there.
 */
#include "config/ConfigChecker.h"

#include "config/StandardOutput.h"

namespace {
constexpr const char* errorMessages[] = {
    "couldn't open config file",  "already have uplink or translation",
    "already have beacon/uplink", "already have radio for this function",
    "unknown radio type",         "already have frequency converter",
    "com port out of range",      "unknown command",
    "software bug detected!",
};
constexpr uint16_t messageCount = sizeof errorMessages / sizeof errorMessages[0];
} // namespace

void ConfigChecker::reportError(uint16_t code) {
    failed = 1;
    printNewline();
    // A file that cannot be opened has no line or section to show.
    if (code != errorCannotOpen) {
        printText("##### Error at line number ");
        printUnsigned(reader.lineNumber());
        printLine(" #####");
        printText("SATELLITE: ");
        printLine(sectionName);
        printText("MODE: ");
        printLine(sectionMode);
        printText("BAD LINE: ");
        printLine(reader.rawLine());
    }
    printText("PROBLEM: ");
    // A code beyond the table, 9 for instance, prints the last message instead of reading past the
    // end.
    printLine(code < messageCount ? errorMessages[code] : errorMessages[errorSoftwareBug]);
}
