/*
 * Runs the quint command line in process through runQuint and compares the exact text printed, the
 * exit status and the selection file written. A scratch context supplies the directory holding
 * quint.cfg and quint.sel and collects the standard and error output, which a test then takes from
 * it. Tests that need a resident tuner first make a simulated machine current and put a small
 * handler at interrupt 64h. The environment is shared by the whole process, so a test that sets
 * QVRAD or QVORB unsets it again before it ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "api/ResidentInterface.h"
#include "cli/Quint.h"
#include "config/ConfigParser.h"
#include "pc/Interrupts.h"
#include "pc/Machine.h"
#include "pc/host/ScratchContext.h"

namespace {

const std::string usage =
    "Quintrel command line options:\n"
    "c(eck)................................Check TSR status\n"
    "d(ebug)...............................Display debug info\n"
    "h(alt)................................Stop tuning\n"
    "l(oad)................................Load the TSR\n"
    "m(ode) SATELLITE TRANSPONDERMODE......Select mode for this satellite\n"
    "s(elect) SATELLITE....................Select Satellite\n"
    "t(une) VELOCITY.......................Tune radios for specified velocity\n"
    "v(erify)..............................Verify the configuration file\n"
    "\n";

// The failing verify case below repeats these six lines and adds a bad one, which is why its error
// is expected at line number 7.
const std::string goodConfig = "; test station\n"
                               "comport 1 9600 4 3f8\n"
                               "satellite AO-07 B\n"
                               "transponder 578.3 invert\n"
                               "downlink 145.95 usb\n"
                               "xcvr ft847 1\n";

class QuintCommand : public ::testing::Test {
protected:
    // A QVRAD left in the caller's environment would move the interrupt away from 64h, where the
    // tests install their tuner.
    void SetUp() override { ::unsetenv("QVRAD"); }

    // Puts the program name in front, as argv[0], and returns the standard output. The exit status
    // is dropped and error output stays in scratch until takeErrorOutput. No null pointer follows
    // the last argument, so runQuint has to go by the count.
    std::string run(std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "quint");
        runQuint(static_cast<int>(arguments.size()), arguments.data());
        return scratch.takeOutput();
    }

    // gtest builds a new fixture for each test, so files and output last for one test, but they do
    // carry over between the run calls within it.
    pc::host::ScratchContext scratch;
};

TEST_F(QuintCommand, WithoutACommandPrintsTheUsageAndABlankLine) {
    EXPECT_EQ(run({}), usage);
}

TEST_F(QuintCommand, UsageEntriesAreDottedToColumn39) {
    std::string text = run({});
    size_t start = text.find('\n') + 1;
    for (int line = 2; line <= 9; ++line) {
        size_t end = text.find('\n', start);
        std::string entry = text.substr(start, end - start);
        // Two dots in a row mark the start of the leader. For h(alt), 6 characters and 32 dots put
        // the description at index 38, which is column 39.
        size_t dots = entry.find("..");
        size_t description = entry.find_first_not_of('.', dots);
        EXPECT_EQ(description, 38u) << entry;
        start = end + 1;
    }
}

struct OutputCase {
    const char* what;
    const char* config; // quint.cfg, or null for none
    std::vector<const char*> arguments;
    std::string printed;
};

// The first letter alone picks the command, so vogon verifies, and its case counts: Verify with a
// capital goes to the resident tuner instead. Surplus arguments are ignored. A word that is no
// local command, even an empty one, is answered with the not loaded message when there is no
// tuner.
TEST_F(QuintCommand, LocalCommandsPrintExactly) {
    const OutputCase cases[] = {
        {"verify, correct file",
         goodConfig.c_str(),
         {"verify"},
         "Verifying configuration file . . .\nNo Errors Found\n"},
        {"first character only",
         goodConfig.c_str(),
         {"vogon", "ignored"},
         "Verifying configuration file . . .\nNo Errors Found\n"},
        {"verify, error on line 7",
         "; test station\ncomport 1 9600 4 3f8\nsatellite AO-07 B\ntransponder 578.3 invert\n"
         "downlink 145.95 usb\nxcvr ft847 1\nrx ft736 0\nsatellite FO-29\n",
         {"v"},
         "Verifying configuration file . . .\n"
         "\n"
         "##### Error at line number 7 #####\n"
         "SATELLITE: AO-07\n"
         "MODE: B\n"
         "BAD LINE: rx ft736 0\n"
         "PROBLEM: com port out of range\n"},
        {"verify, missing file",
         nullptr,
         {"verify"},
         "Verifying configuration file . . .\n\nPROBLEM: couldn't open config file\n"},
        {"mode, default", nullptr, {"mode", "FO-29"}, "Satellite FO-29 set to use default mode\n"},
        {"mode, named",
         nullptr,
         {"m", "ao-07", "B", "extra"},
         "Satellite ao-07 set to use mode B\n"},
        {"mode, no name", nullptr, {"mode"}, "error, need a satellite name\n"},
        {"capital V is a resident command",
         goodConfig.c_str(),
         {"Verify"},
         "Quintrel TSR is not loaded\n"},
        {"check without the tuner", nullptr, {"check"}, "Quintrel TSR is not loaded\n"},
        {"unknown word without the tuner", nullptr, {"xyzzy"}, "Quintrel TSR is not loaded\n"},
        {"empty word without the tuner", nullptr, {""}, "Quintrel TSR is not loaded\n"},
    };
    for (const OutputCase& c : cases) {
        // The mode cases may write quint.sel and others need quint.cfg to be absent, so each case
        // gets its own directory. The newest context receives the output, not the fixture's
        // scratch.
        pc::host::ScratchContext fresh;
        if (c.config) {
            fresh.writeFile("quint.cfg", c.config);
        }
        std::vector<const char*> arguments = c.arguments;
        arguments.insert(arguments.begin(), "quint");
        runQuint(static_cast<int>(arguments.size()), arguments.data());
        EXPECT_EQ(fresh.takeOutput(), c.printed) << c.what;
    }
}

// A resident tuner at 64h that keeps the velocities it is sent.
std::vector<double> sentVelocities;
constexpr std::array<uint8_t, 19> tunerRecord{0x90, 0xEA, 0,   0,   0,   0,   0,   0,   0, 0,
                                              'R',  'a',  'd', 'i', 'o', 'D', 'R', 'V', 0};
// Keeps a value only for the set velocity call with exactly the eight bytes of a double. The bytes
// are copied because a byte span need not be aligned for a double. The registers are left as they
// came, so no other function gets an answer from this tuner.
void keepVelocity(pc::Registers& regs, std::span<const uint8_t> data) {
    double v = 0;
    if (regs.ah() == api::setVelocityFunction && data.size() == sizeof(v)) {
        std::memcpy(&v, data.data(), sizeof(v));
        sentVelocities.push_back(v);
    }
}

TEST_F(QuintCommand, TuneSendsOnlyASatellitesVelocity) {
    pc::Machine machine;
    // setVector is given no machine, so the scope has to be open before the vector is set.
    pc::MachineScope scope(machine);
    dos::setVector(0x64, pc::Vector(keepVelocity, tunerRecord));
    // The limit itself is refused: -9.99e-5 passes and 1e-4 does not. 1e400 is beyond the range of
    // a double and is refused the same way. The error quotes the argument as typed, while the
    // accepted value is printed back in scientific form with three exponent digits.
    const struct {
        const char* value;
        const char* printed;
        const char* error;
    } cases[] = {
        {"-9.99e-5", "tune using velocity = -9.990000e-005\n", ""},
        {"1e-4", "",
         "quint: velocity 1e-4 is no satellite's: it must be a number of magnitude "
         "below 1e-4\n"},
        {"-0.01", "",
         "quint: velocity -0.01 is no satellite's: it must be a number of magnitude "
         "below 1e-4\n"},
        {"1e400", "",
         "quint: velocity 1e400 is no satellite's: it must be a number of "
         "magnitude below 1e-4\n"},
    };
    for (const auto& c : cases) {
        // The list is a global that the handler appends to, so it must be emptied before each case
        // for the count below to hold.
        sentVelocities.clear();
        EXPECT_EQ(run({"tune", c.value}), c.printed) << c.value;
        EXPECT_EQ(scratch.takeErrorOutput(), c.error) << c.value;
        // An empty error text marks an accepted velocity, which must reach the tuner once. A
        // refused one must not reach it at all.
        EXPECT_EQ(sentVelocities.size(), *c.error ? 0u : 1u) << c.value;
    }
}

// The third command replaces the first line where it stands: names match in any case, the spelling
// first recorded stays, and only the mode changes from B to A. A selection without a mode still
// has the space after the name.
TEST_F(QuintCommand, ModeRecordsTheSelection) {
    run({"mode", "AO-07", "B"});
    run({"mode", "FO-29"});
    run({"mode", "ao-07", "A"});
    EXPECT_EQ(scratch.readFile("quint.sel"), "AO-07 A\r\nFO-29 \r\n");
}

TEST_F(QuintCommand, ModeThatCannotWriteGivesNoConfirmation) {
    // A directory under that name can't be opened as a file for writing, whatever rights the user
    // running the test has.
    ASSERT_EQ(::mkdir((scratch.path() + "/quint.sel").c_str(), 0700), 0);
    EXPECT_EQ(run({"mode", "AO-07", "B"}), "Error, can't lock quint.sel\n");
    // The directory is still in the way, yet the lock message does not appear, so a name with a
    // space is turned down before the lock is tried.
    EXPECT_EQ(run({"mode", "AO 07", "B"}), "");
}

TEST_F(QuintCommand, VerifyReadsOnlyAFileAsTheConfiguration) {
    const std::string file = scratch.path() + "/quint.cfg";
    // Each arrangement returns the result of its system call, 0 for success. Reading /dev/zero
    // would never come to an end, so verify has to look at what the name stands for and not just
    // open it.
    const std::function<int()> arrangements[] = {
        [&] { return ::mkdir(file.c_str(), 0700); },
        [&] { return ::mkfifo(file.c_str(), 0600); }, // would wait for a writer for ever
        [&] { return ::symlink("/dev/zero", file.c_str()); },
    };
    for (const auto& arrange : arrangements) {
        // Removes a symbolic link itself and not its target, and is no error on the first pass,
        // when nothing is there yet.
        std::filesystem::remove_all(file);
        ASSERT_EQ(arrange(), 0);
        EXPECT_EQ(run({"verify"}),
                  "Verifying configuration file . . .\n\nPROBLEM: couldn't open config file\n");
    }
}

// The value is read as hexadecimal with or without 0x and cut to 16 bits, so 12345 gives 2345h.
// Text without a digit gives 0, while unset and empty both give the default 64h. No range is
// enforced here; interruptVariableProblem does that.
TEST(ApiInterrupt, ComesFromQvradInHexadecimal) {
    struct Case {
        const char* value; // null: not set
        uint16_t number;
    } cases[] = {
        {nullptr, 0x64}, {"64", 0x64},      {"0x7F", 0x7F}, {"6a", 0x6A},
        {"ff", 0xFF},    {"12345", 0x2345}, {"zz", 0},      {"", 0x64},
    };
    for (const Case& c : cases) {
        // setenv needs a real string, so the unset case has to take its own branch.
        if (c.value) {
            ::setenv("QVRAD", c.value, 1);
        } else {
            ::unsetenv("QVRAD");
        }
        EXPECT_EQ(api::apiInterruptNumber(), c.number) << (c.value ? c.value : "(unset)");
    }
    ::unsetenv("QVRAD");
}

// Range and spelling are judged on the whole text: 255 means 255h, which is above FF, and 0x has
// no digits after the prefix. Leading zeros do no harm, so 00ff is good. Unset and empty are good
// because the default then applies.
TEST(InterruptVariables, OnlyHexadecimal00ToFFNamesAnInterrupt) {
    const struct {
        const char* value; // null: not set
        bool good;
    } cases[] = {
        {nullptr, true},  {"", true},       {"64", true},   {"0x7F", true}, {"ff", true},
        {"0", true},      {"00ff", true},   {"255", false}, {"300", false}, {"100", false},
        {"abc", false},   {"-1", false},    {"zz", false},  {"6 4", false}, {"0x", false},
        {"12345", false}, {"0x100", false},
    };
    for (const auto& c : cases) {
        if (c.value) {
            ::setenv("QVORB", c.value, 1);
        } else {
            ::unsetenv("QVORB");
        }
        const std::string problem = api::interruptVariableProblem("QVORB");
        EXPECT_EQ(problem.empty(), c.good) << (c.value ? c.value : "(unset)");
        // The unset case is a good one, so value is not null when the message is put together.
        if (!c.good) {
            EXPECT_EQ(problem, std::string("QVORB=") + c.value +
                                   " is no interrupt number: it must be hexadecimal, 00 to FF");
        }
    }
    ::unsetenv("QVORB");
}

// Asking for usage, help or version counts as success. A command that could not do its work gives
// 1, even where its message goes to standard output, as with a missing satellite name.
TEST_F(QuintCommand, ExitStatusSaysWhetherTheCommandDidWhatItSays) {
    const struct {
        const char* what;
        const char* config; // quint.cfg, or null for none
        std::vector<const char*> arguments;
        int status;
    } cases[] = {
        {"usage", nullptr, {}, 0},
        {"verify, no error", goodConfig.c_str(), {"verify"}, 0},
        {"verify, errors found", "bad\n", {"verify"}, 1},
        {"verify, no file", nullptr, {"verify"}, 1},
        {"mode recorded", nullptr, {"mode", "AO-07", "B"}, 0},
        {"mode without a name", nullptr, {"mode"}, 1},
        {"mode with a name it cannot record", nullptr, {"mode", "AO 07"}, 1},
        {"not loaded", nullptr, {"check"}, 1},
        {"unknown word, not loaded", nullptr, {"xyzzy"}, 1},
        {"help", nullptr, {"--help"}, 0},
        {"short help", nullptr, {"-h"}, 0},
        {"version", nullptr, {"--version"}, 0},
        {"unknown option", nullptr, {"--bogus"}, 1},
    };
    for (const auto& c : cases) {
        pc::host::ScratchContext fresh;
        if (c.config) {
            fresh.writeFile("quint.cfg", c.config);
        }
        std::vector<const char*> arguments = c.arguments;
        arguments.insert(arguments.begin(), "quint");
        EXPECT_EQ(runQuint(static_cast<int>(arguments.size()), arguments.data()), c.status)
            << c.what;
    }
}

TEST_F(QuintCommand, ResidentCommandsReportTheirOutcomeInTheStatus) {
    pc::Machine machine;
    pc::MachineScope scope(machine);
    dos::setVector(0x64, pc::Vector(keepVelocity, tunerRecord));
    // A velocity of 1 is out of range, so tune fails although a tuner is there. Halt gives 0
    // although this handler does nothing with the call. The unknown word x fails with a tuner
    // present too.
    const struct {
        std::vector<const char*> arguments;
        int status;
    } cases[] = {
        {{"tune", "1e-5"}, 0},
        {{"tune", "1"}, 1},
        {{"check"}, 0}, // whatever the tuner's state: it was checked
        {{"halt"}, 0},
        {{"select", "AO-07"}, 1}, // the tuner keeping velocities selects nothing
        {{"x"}, 1},
    };
    for (const auto& c : cases) {
        std::vector<const char*> arguments = c.arguments;
        arguments.insert(arguments.begin(), "quint");
        EXPECT_EQ(runQuint(static_cast<int>(arguments.size()), arguments.data()), c.status)
            << c.arguments[0];
        // Only the status matters here; both outputs are emptied so that the text of one case does
        // not pile up on the next in the shared scratch.
        scratch.takeOutput();
        scratch.takeErrorOutput();
    }
}

TEST_F(QuintCommand, OptionsPrintOnStandardOutputAndStartNothing) {
    const std::string help = run({"--help"});
    // Help starts with the plain usage text and adds to it.
    EXPECT_EQ(help.substr(0, usage.size()), usage);
    // A bare help begins with h and so means halt; the help text has to warn of that.
    EXPECT_NE(help.find("quint help halts tuning"), std::string::npos) << help;
    EXPECT_EQ(run({"-h"}), help);
    EXPECT_EQ(run({"--version"}), "quint " QUINT_VERSION "\n");
    // run takes standard output only, so the message is still waiting for the next check.
    EXPECT_EQ(run({"--bogus"}), "");
    EXPECT_EQ(scratch.takeErrorOutput(), "quint: unknown option --bogus\n");
}

TEST_F(QuintCommand, InterruptVariableThatNamesNoInterruptStopsTheCommand) {
    for (const char* value : {"255", "300", "abc", "-1"}) {
        ::setenv("QVRAD", value, 1);
        // One command would load the tuner and the other only asks for it; both must stop before
        // printing anything on standard output.
        for (const char* command : {"load", "check"}) {
            const char* arguments[] = {"quint", command};
            EXPECT_EQ(runQuint(2, arguments), 1) << value;
            EXPECT_EQ(scratch.takeOutput(), "") << value;
            EXPECT_EQ(scratch.takeErrorOutput(),
                      std::string("quint: QVRAD=") + value +
                          " is no interrupt number: it must be hexadecimal, 00 to FF\n")
                << value;
        }
    }
    ::unsetenv("QVRAD");
    // The commands on quint.cfg and quint.sel need no interrupt.
    ::setenv("QVORB", "300", 1);
    EXPECT_EQ(run({"mode", "AO-07"}), "Satellite AO-07 set to use default mode\n");
    const char* load[] = {"quint", "load"};
    // QVRAD is unset by now, so the refusal comes from QVORB alone, which load checks as well.
    EXPECT_EQ(runQuint(2, load), 1);
    EXPECT_EQ(scratch.takeErrorOutput(),
              "quint: QVORB=300 is no interrupt number: it must be hexadecimal, 00 to FF\n");
    ::unsetenv("QVORB");
}

} // namespace

namespace {

TEST(ExampleStation, VerifiesCleanlyAndHasItsSatellites) {
    pc::host::ScratchContext scratch;
    // QUINT_SOURCE_DIR is a string literal joined to the path at compile time. Binary mode copies
    // the line ends as they are.
    std::ifstream example(QUINT_SOURCE_DIR "/examples/quint.cfg", std::ios::binary);
    std::ostringstream content;
    content << example.rdbuf();
    // An example that could not be opened would leave the text empty, and an empty configuration
    // verifies without errors, so the test has to stop here.
    ASSERT_FALSE(content.str().empty());
    scratch.writeFile("quint.cfg", content.str());
    const char* arguments[] = {"quint", "verify"};
    runQuint(2, arguments);
    EXPECT_EQ(scratch.takeOutput(), "Verifying configuration file . . .\nNo Errors Found\n");
    for (const char* name : {"AO-07", "FO-29", "SO-50", "AO-91", "RS-44"}) {
        // The scratch directory has no quint.sel, so the lookup takes the first section with the
        // name, whatever its mode.
        ConfigParser parser;
        EXPECT_NE(parser.findModeConfig(name), nullptr) << name;
    }
}

} // namespace
