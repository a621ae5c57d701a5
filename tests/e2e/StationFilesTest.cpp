// What quint and quinttsr do with the files and devices of a station that are not what they
// should be: a COM variable naming a file, and quint.sel rewritten by several quint at once.
#include "ProgramSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e;

// Runs the built quint in a station's directory and checks the files afterwards. One helper goes
// through a shell and waits, for tests that need the output; the other forks and returns at once,
// so that several quint overlap. Both work in root/work, where quint.sel is read back.
const std::string bin = QUINT_BIN_DIR;

class StationFiles : public ProgramDirectories {
protected:
    std::string quint(const std::string& arguments, const std::string& environment = "",
                      int status = 0) {
        const fs::path out = root / "out";
        // An assignment in `environment` stands before the program, so the shell sets it for this
        // one quint only and each call has to pass it again.
        const std::string command = "cd '" + (root / "work").string() + "' && " + environment +
                                    " '" + bin + "/quint' " + arguments + " >'" + out.string() +
                                    "'";
        EXPECT_EQ(runCommand(command), status) << command;
        return readAll(out);
    }
    // quint started in the working directory, not waited for.
    pid_t startQuint(const std::vector<std::string>& arguments) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir((root / "work").c_str()) != 0) {
                ::_exit(127);
            }
            // The pointers borrow the strings in `arguments`, which the child's copy of memory
            // keeps alive until execv; the list must end in a null pointer.
            std::vector<char*> argv{const_cast<char*>("quint")};
            for (const std::string& a : arguments) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            if (!std::freopen("/dev/null", "w", stdout)) {
                ::_exit(127);
            }
            ::execv((bin + "/quint").c_str(), argv.data());
            ::_exit(127);
        }
        return pid;
    }
};

TEST_F(StationFiles, ComVariableNamingAFileGetsNothingWritten) {
    ::setenv("QVORB", "0", 1);
    writeConfig("satellite FO-29\n"
                "transponder 581.800 invert\n"
                "downlink 145.900 usb\n"
                "xcvr kenwood 1\n");
    const fs::path file = root / "not-a-port";
    std::ofstream(file) << "";
    const std::string com = "QVCOM1='" + file.string() + "'";
    ASSERT_EQ(quint("load", com), "Quintrel TSR Loaded\n");
    EXPECT_EQ(quint("select FO-29", com, 1), "Set Satellite Failed\n");
    // The file began empty, so even one byte sent to COM1 would show here.
    EXPECT_EQ(readAll(file), "");
}

TEST_F(StationFiles, ModeCommandsAtOnceAllLand) {
    constexpr int writers = 12;
    const auto satellite = [](int i) { return "SAT-" + std::to_string(i); };
    // The later rounds name the same satellites with another mode, so a line must be replaced, not
    // added: after the second round SAT-3 may stand only as "SAT-3 L".
    for (const char* mode : {"B", "L", "JA"}) {
        std::vector<pid_t> started;
        for (int i = 0; i < writers; ++i) {
            started.push_back(startQuint({"mode", satellite(i), mode}));
        }
        for (const pid_t pid : started) {
            int status = 0;
            ASSERT_TRUE(ends(pid, &status, programLimit));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::istringstream lines(readAll(root / "work" / "quint.sel"));
        std::set<std::string> expected, recorded;
        for (int i = 0; i < writers; ++i) {
            // getline strips only the \n of a line's CR LF, so the \r stays in what is compared.
            expected.insert(satellite(i) + " " + mode + "\r");
        }
        for (std::string line; std::getline(lines, line);) {
            // A set would swallow a repeated line unnoticed, so the insertion itself is checked.
            EXPECT_TRUE(recorded.insert(line).second) << "twice: " << line;
        }
        EXPECT_EQ(recorded, expected) << mode;
    }
    for (const auto& entry : fs::directory_iterator(root / "work")) {
        EXPECT_EQ(entry.path().filename().string().rfind("quint.tmp", 0), std::string::npos)
            << entry.path();
    }
}

} // namespace
