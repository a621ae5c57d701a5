/*
 * Picks the command from the first argument and turns its result into the exit status. Options
 * starting with a dash are answered at once; for commands that may reach the resident program, the
 * interrupt variables are checked before anything is run.
 */
#include "cli/Quint.h"

#include "api/ResidentInterface.h"
#include "cli/ImportCommand.h"
#include "cli/LocalCommands.h"
#include "cli/ResidentClient.h"
#include "cli/WatchCommand.h"
#include "config/StandardOutput.h"

#include <cstring>
#include <string>

namespace {

constexpr int succeeded = 0;
constexpr int failed = 1;

constexpr const char* optionsText =
    "--help, -h............................Print this text\n"
    "--version.............................Print the version\n"
    "Any other word is read by its first letter: quint help halts tuning.\n"
    "Exit status 0 when the command did what it says, 1 when it failed.\n";

// Options begin with '-', which no command's first letter is.
int optionCommand(const char* word) {
    if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
        printUsage();
        printText(optionsText);
        return succeeded;
    }
    if (std::strcmp(word, "--version") == 0) {
        printLine("quint " QUINT_VERSION);
        return succeeded;
    }
    printErrorLine((std::string("quint: unknown option ") + word).c_str());
    return failed;
}

// The variables naming the interrupts a command needs are good, or it is not run: only
// quinttsr, which load starts, reads QVORB.
bool interruptVariablesGood(bool loading) {
    // An empty problem means good. Loading has all the variables checked, other commands QVRAD
    // alone, so a bad QVORB does not stop them.
    const std::string problem =
        loading ? api::interruptVariablesProblem() : api::interruptVariableProblem("QVRAD");
    if (!problem.empty()) {
        printErrorLine(("quint: " + problem).c_str());
    }
    return problem.empty();
}

} // namespace

int runQuint(int argc, const char* const* argv) {
    if (argc < 2) {
        printUsage();
        return succeeded;
    }
    // An empty first word is no option; its character is zero and it ends in the default case.
    if (argv[1][0] == '-') {
        return optionCommand(argv[1]);
    }
    // Only the first character counts, and its case matters.
    const char command = argv[1][0];
    // Verify, mode and import work on files alone, so they still run when an interrupt variable is
    // wrong.
    if (command != 'v' && command != 'm' && command != 'i' &&
        !interruptVariablesGood(command == 'l')) {
        return failed;
    }
    // Obtained for every command, but handed only to those that talk to the resident program or
    // load it.
    const uint16_t interruptNumber = api::apiInterruptNumber();
    bool done = false;
    switch (command) {
    case 'v':
        done = verifyCommand();
        break;
    case 'l':
        done = loadCommand(interruptNumber);
        break;
    case 'm':
        // A missing name is passed as null and a missing mode as an empty string; modeCommand
        // relies on that difference.
        done = modeCommand(argc > 2 ? argv[2] : nullptr, argc > 3 ? argv[3] : "");
        break;
    case 'i':
        // Returned directly, because this is already an exit status: stored in done, its 0 for
        // success would be read as failure.
        return importCommand(argc, argv);
    case 'w':
        done = watchCommand(argc, argv, interruptNumber);
        break;
    default:
        // Every other letter lands here, known or not, so residentCommand has to judge the word
        // itself.
        done = residentCommand(argc, argv, interruptNumber);
        break;
    }
    return done ? succeeded : failed;
}
