/*
 * Checks the report ConfigChecker prints for a quint.cfg: each test writes a file, or none, into a
 * scratch directory, calls verify and compares the result and the exact output.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/ConfigChecker.h"
#include "pc/host/ScratchContext.h"

namespace {

using namespace std::string_literals;

struct ReportCase {
    const char* what;
    std::string config;
    std::string printed;
};

TEST(ConfigChecker, PrintsWhereAndWhyTheFileIsWrong) {
    // Names are shown as stored, cut to 19 and 5 characters, while the bad line is cut to 80: ten
    // for the command and port, then 70 of the 100 nines. A carriage return in the file is printed
    // along with its line.
    const ReportCase cases[] = {
        {"no error", "satellite S\nbeacon 1\n", ""},
        {"unknown command",
         "comport 1 9600 4 3f8\nsatellite AO-07 B\n\tuplink 432.1\r\nBeacon 145.975 cw\r\n",
         "\n##### Error at line number 4 #####\nSATELLITE: AO-07\nMODE: B\n"
         "BAD LINE: Beacon 145.975 cw\r\nPROBLEM: unknown command\n"},
        {"before any section", "  rx null 1\n",
         "\n##### Error at line number 1 #####\nSATELLITE: \nMODE: \n"
         "BAD LINE:   rx null 1\nPROBLEM: unknown radio type\n"},
        {"names as stored, line as read",
         "satellite ABCDEFGHIJKLMNOPQRSTUVWXYZ LONGMODE\ncomport 9 " + std::string(100, '9') + "\n",
         "\n##### Error at line number 2 #####\nSATELLITE: ABCDEFGHIJKLMNOPQRS\nMODE: LONGM\n"
         "BAD LINE: comport 9 " +
             std::string(70, '9') + "\nPROBLEM: com port out of range\n"},
    };
    for (const ReportCase& c : cases) {
        pc::host::ScratchContext scratch;
        scratch.writeFile("quint.cfg", c.config);
        ConfigChecker checker;
        // An empty expected text stands for a correct file, for which verify returns 0.
        EXPECT_EQ(checker.verify(), c.printed.empty() ? 0 : 1) << c.what;
        EXPECT_EQ(scratch.takeOutput(), c.printed) << c.what;
        EXPECT_EQ(scratch.takeErrorOutput(), "") << c.what;
    }
}

TEST(ConfigChecker, MissingFileIsABlankLineAndTheProblem) {
    pc::host::ScratchContext scratch;
    ConfigChecker checker;
    EXPECT_EQ(checker.verify(), 1);
    EXPECT_EQ(scratch.takeOutput(), "\nPROBLEM: couldn't open config file\n");
}

} // namespace
