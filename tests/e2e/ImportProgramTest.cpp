// quint import as the operator runs it: its exit status, the sections appended to a station's
// quint.cfg verifying, and a standard output that cannot take them.
#include "ProgramSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

using namespace e2e;

const std::string bin = QUINT_BIN_DIR;
const std::string examples = std::string(QUINT_SOURCE_DIR) + "/examples";

class ImportProgram : public ProgramDirectories {
protected:
    ProgramRun quint(const std::string& arguments) {
        return runIn(root / "work", bin + "/quint", arguments);
    }
};

TEST_F(ImportProgram, SectionsAppendedToAStationVerify) {
    const ProgramRun imported =
        quint("import '" + examples + "/satnogs-transmitters.json' '" + examples +
              "/07530.trsp' --elements '" + examples + "/amateur.tle'");
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.err.find("skipped, not alive\n"), std::string::npos);
    writeConfig("comport 2 9600 0 0\nxcvr ts2000 2\n" + imported.out);
    EXPECT_EQ(quint("verify").out, "Verifying configuration file . . .\nNo Errors Found\n");
    EXPECT_EQ(quint("mode RS-44 LIN").out, "Satellite RS-44 set to use mode LIN\n");
}

TEST_F(ImportProgram, FailuresEndNonzeroWithNothingOnStandardOutput) {
    std::ofstream(root / "work" / "bad.json") << "[{\"uuid\": ]";
    const ProgramRun malformed = quint("import bad.json");
    EXPECT_EQ(malformed.status, 1);
    EXPECT_EQ(malformed.out, "");
    EXPECT_EQ(malformed.err, "quint import: bad.json: line 1: a value was expected\n");

    // A full disk under the redirection: the sections were not written, and the status says so.
    const fs::path err = root / "err";
    const std::string command = "'" + bin + "/quint' import '" + examples +
                                "/satnogs-transmitters.json' >/dev/full 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_NE(readAll(err).find("quint import: standard output: "), std::string::npos);
}

} // namespace
