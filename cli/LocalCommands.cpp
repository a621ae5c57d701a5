/*
 * Carries out the commands that need no resident program: usage, verify and mode. Each prints its
 * own result, and verify and mode return a bool that runQuint turns into the exit status.
 */
#include "cli/LocalCommands.h"

#include "config/ConfigChecker.h"
#include "config/SelectionEditor.h"
#include "config/StandardOutput.h"

namespace {
// The letters in brackets may be left out, as runQuint looks at the first letter alone.
constexpr const char* usageText =
    "Quintrel command line options:\n"
    "c(eck)................................Check TSR status\n"
    "d(ebug)...............................Display debug info\n"
    "h(alt)................................Stop tuning\n"
    "l(oad)................................Load the TSR\n"
    "m(ode) SATELLITE TRANSPONDERMODE......Select mode for this satellite\n"
    "s(elect) SATELLITE....................Select Satellite\n"
    "t(une) VELOCITY.......................Tune radios for specified velocity\n"
    "v(erify)..............................Verify the configuration file\n";
} // namespace

void printUsage() {
    printLine(usageText);
}

bool verifyCommand() {
    printLine("Verifying configuration file . . .");
    ConfigChecker checker;
    // verify() gives 0 when it found nothing wrong; the closing line is printed only then.
    if (checker.verify() != 0) {
        return false;
    }
    printLine("No Errors Found");
    return true;
}

bool modeCommand(const char* name, const char* modeName) {
    // Tested before the editor is used, since the name may be null. modeName may not: it is
    // dereferenced below, and an empty string stands for the default mode.
    if (!name) {
        printLine("error, need a satellite name");
        return false;
    }
    SelectionEditor editor;
    if (!editor.setSelection(name, modeName)) {
        return false; // the editor has said why
    }
    printText("Satellite ");
    printText(name);
    printText(" set to use ");
    if (*modeName == '\0') {
        printLine("default mode");
    } else {
        printText("mode ");
        printLine(modeName);
    }
    return true;
}
