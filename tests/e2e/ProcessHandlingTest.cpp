// The programs as the processes around them treat them: started with descriptors closed or
// inherited, several at once, asked for --help, given interrupt numbers that name none, and a
// link name where something else stands.
#include "ProgramSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e;

const std::string bin = QUINT_BIN_DIR;
// Both paths are pasted between single quotes into shell commands below, so neither may contain a
// single quote itself.
const std::string elements = std::string(QUINT_SOURCE_DIR) + "/examples/amateur.tle";

// Two ways of starting a program serve these tests: run() hands back status, output and errors
// apart, while quintRedirected() leaves the descriptors to the test's own redirections and yields
// only the status. onlyTuner() then finds the resident that a load left behind, so that a test can
// signal it or look into its descriptors.
class ProcessHandling : public ProgramDirectories {
protected:
    ProgramRun run(const std::string& program, const std::string& arguments,
                   const std::string& environment = "") {
        return runIn(root / "work", bin + "/" + program, arguments, environment);
    }
    // quint in the working directory with its output redirected by `redirections` alone.
    int quintRedirected(const std::string& arguments, const std::string& redirections) {
        // The redirections go in unquoted, because the shell has to interpret them. QVORB=0
        // applies to quint alone, which does not start if the cd fails.
        return runCommand("cd '" + (root / "work").string() + "' && QVORB=0 '" + bin + "/quint' " +
                          arguments + " " + redirections);
    }
    // Gives -1 for no tuner as well as for several. Callers must assert a positive result before
    // signalling: kill() with -1 addresses every process the user may signal.
    pid_t onlyTuner() {
        const std::vector<pid_t> tuners = adoptedChildren("quinttsr");
        return tuners.size() == 1 ? tuners[0] : -1;
    }
};

TEST_F(ProcessHandling, TunerStartedWithStandardDescriptorsClosedServesAndStops) {
    // An open takes the lowest free descriptor, so with "<&-" the first file a program opens
    // becomes its descriptor 0. The cases close input, errors, both outputs, then all three.
    for (const char* closed : {"<&-", "2>&-", ">&- 2>&-", "<&- >&- 2>&-"}) {
        SCOPED_TRACE(closed);
        ASSERT_EQ(quintRedirected("load", closed), 0);
        const pid_t tuner = onlyTuner();
        ASSERT_GT(tuner, 0);
        // The check runs with ordinary descriptors: only the load, and the tuner it started, had
        // theirs closed.
        const ProgramRun check = run("quint", "check");
        EXPECT_EQ(check.status, 0);
        // No configuration is written in this test, so this reply is the expected one and shows
        // that the tuner answers.
        EXPECT_EQ(check.out, "Tuning disabled, invalid or missing configuration\n");
        ::kill(tuner, SIGTERM);
        // The tuner must be gone before the next round, or that load would meet it instead of
        // starting one under the next set of closed descriptors.
        ASSERT_TRUE(ends(tuner));
    }
}

TEST_F(ProcessHandling, TunerKeepsNoDescriptorItInherited) {
    const fs::path marker = root / "inherited";
    std::ofstream(marker) << "x";
    // The shell opens the marker twice, as 7 for reading and as 9 for appending, and quint
    // inherits both across its start.
    ASSERT_EQ(quintRedirected("load", ">/dev/null 7<'" + marker.string() + "' 9>>'" +
                                          marker.string() + "'"),
              0);
    const pid_t tuner = onlyTuner();
    ASSERT_GT(tuner, 0);
    // Each entry in /proc/<pid>/fd is a symbolic link to what the descriptor has open, so an
    // inherited marker would show up under its own path.
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(tuner) + "/fd")) {
        // A descriptor may be closed between the listing and this read. With the error code the
        // result is then an empty path, which differs from the marker, rather than an exception.
        std::error_code ec;
        EXPECT_NE(fs::read_symlink(fd.path(), ec), marker) << fd.path();
    }
}

TEST_F(ProcessHandling, LoadsAtTheSameMomentLeaveOneTunerThatHaltReaches) {
    // How far the three loads overlap is up to the scheduler, so the race is run eight times.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::vector<pid_t> loads;
        std::vector<std::string> commands;
        // All three are started before any is waited for, and each writes to a file of its own,
        // load0 to load2, so that their messages cannot mix.
        for (int i = 0; i < 3; ++i) {
            commands.push_back("cd '" + (root / "work").string() + "' && QVORB=0 '" + bin +
                               "/quint' load >'" + (root / ("load" + std::to_string(i))).string() +
                               "'");
            loads.push_back(startCommand(commands.back()));
        }
        std::vector<std::string> printed;
        for (std::size_t i = 0; i < loads.size(); ++i) {
            finishCommand(loads[i], commands[i]);
            printed.push_back(readAll(root / ("load" + std::to_string(i))));
        }
        // Any of the three may win. Sorting fixes the order to compare: "Loaded" comes before
        // "already" because capitals sort before small letters.
        std::sort(printed.begin(), printed.end());
        EXPECT_EQ(printed, (std::vector<std::string>{"Quintrel TSR Loaded\n",
                                                     "Quintrel TSR already loaded\n",
                                                     "Quintrel TSR already loaded\n"}));
        ASSERT_EQ(adoptedChildren("quinttsr").size(), 1u);
        EXPECT_EQ(run("quint", "halt").out, "Tuning halted\n");
        // The round ends with no tuner left; one that remained would make all three loads of the
        // next round print "already loaded".
        stopChildren("quinttsr");
        ASSERT_TRUE(adoptedChildren("quinttsr").empty());
    }
}

TEST_F(ProcessHandling, EveryProgramAnswersHelpAndVersionWithoutStartingAnything) {
    for (const char* program : {"quint", "quinttsr", "orbitdrv", "quintsim", "quintkeys"}) {
        for (const char* option : {"--help", "-h"}) {
            const ProgramRun r = run(program, option, "QVORB=0");
            EXPECT_EQ(r.status, 0) << program << " " << option;
            EXPECT_NE(r.out.find(program), std::string::npos) << program << " " << option;
            EXPECT_EQ(r.err, "") << program << " " << option;
        }
        const ProgramRun version = run(program, "--version");
        EXPECT_EQ(version.status, 0) << program;
        // QUINT_VERSION has to be a string literal: it is joined to its neighbours at compile
        // time.
        EXPECT_EQ(version.out, std::string(program) + " " QUINT_VERSION "\n");
    }
    EXPECT_NE(run("quint", "--help").out.find("quint help halts tuning"), std::string::npos);
    EXPECT_TRUE(adoptedChildren("").empty());
    EXPECT_TRUE(fs::is_empty(root / "run"));
}

TEST_F(ProcessHandling, OrbitOptionsTakeTheirValueEitherWay) {
    const std::string spaced = "passes --tle '" + elements +
                               "' --sat 'ISS (ZARYA)' --station 51.56,3.0,20 --start "
                               "2026-12-22T00:00:00Z --hours 6";
    const std::string joined = "passes --tle='" + elements +
                               "' --sat='ISS (ZARYA)' --station=51.56,3.0,20 "
                               "--start=2026-12-22T00:00:00Z --hours=6";
    const ProgramRun a = run("orbitdrv", spaced);
    const ProgramRun b = run("orbitdrv", joined);
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    // Without this, two runs that both printed nothing would pass as equal.
    EXPECT_NE(a.out, "");
    EXPECT_EQ(b.out, a.out);
}

TEST_F(ProcessHandling, InterruptNumbersBeyondFFLoadNothing) {
    const std::string reason = " is no interrupt number: it must be hexadecimal, 00 to FF\n";
    // The digits are read as hexadecimal: 255 would fit as a decimal number, but 255h is 597,
    // beyond FFh. The expected status depends on the program: 1 from quint, 3 from quinttsr, 2
    // from orbitdrv.
    const struct {
        const char* program;
        const char* arguments;
        const char* environment;
        int status;
        std::string error;
    } cases[] = {
        {"quint", "load", "QVORB=0 QVRAD=255", 1, "quint: QVRAD=255" + reason},
        {"quint", "load", "QVORB=0 QVRAD=abc", 1, "quint: QVRAD=abc" + reason},
        {"quint", "load", "QVORB=-1", 1, "quint: QVORB=-1" + reason},
        {"quint", "check", "QVRAD=300", 1, "quint: QVRAD=300" + reason},
        {"quinttsr", "", "QVORB=0 QVRAD=164", 3, "quinttsr: QVRAD=164" + reason},
        {"orbitdrv", "resident", "QVORB=300", 2, "orbitdrv: QVORB=300" + reason},
        {"orbitdrv", "switch 1", "QVORB=163", 2, "orbitdrv: QVORB=163" + reason},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run(c.program, c.arguments, c.environment);
        EXPECT_EQ(r.status, c.status) << c.program << " " << c.environment;
        EXPECT_EQ(r.out, "") << c.program << " " << c.environment;
        EXPECT_EQ(r.err, c.error) << c.program << " " << c.environment;
        EXPECT_TRUE(adoptedChildren("").empty()) << c.program << " " << c.environment;
    }
}

TEST_F(ProcessHandling, TrackingFailsAtOnceWithoutTheResidents) {
    const std::string track = "track --tle '" + elements +
                              "' --sat 'ISS (ZARYA)' --as ISS --station 51.56,3.0,20 "
                              "--clock 2026-12-22T00:00:00Z";
    // Both residents are absent here, yet only OrbitDRV is named; the tuner's absence is reported
    // once OrbitDRV is loaded.
    const ProgramRun alone = run("orbitdrv", track);
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.err, "orbitdrv: OrbitDRV is not loaded\n");
    ASSERT_EQ(run("orbitdrv", "resident").status, 0);
    const ProgramRun withoutTuner = run("orbitdrv", track);
    EXPECT_EQ(withoutTuner.status, 1);
    EXPECT_EQ(withoutTuner.err, "orbitdrv: Quintrel TSR is not loaded\n");
}

TEST_F(ProcessHandling, SimulatorPutsItsLinkOnlyWhereNothingElseStands) {
    const fs::path work = root / "work";
    std::ofstream(work / "quint.cfg") << "satellite AO-91\n";
    fs::create_directory(work / "folder");
    fs::create_symlink(work / "quint.cfg", work / "pointer");
    // Serves as the simulator's standard input, so that a run which does start reads quit and ends
    // by itself.
    std::ofstream(root / "quit") << "quit\n";
    const std::string controls = " <'" + (root / "quit").string() + "'";
    const struct {
        const char* link;
        std::string error;
    } cases[] = {
        {"quint.cfg", "quintsim: quint.cfg is a file; the link goes only where nothing is\n"},
        {"folder", "quintsim: folder is a directory; the link goes only where nothing is\n"},
        {"pointer", "quintsim: pointer is a link to something else than a pseudo-terminal; the "
                    "link goes only where nothing is\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run("quintsim", std::string("ts2000 ") + c.link + controls);
        EXPECT_EQ(r.status, 1) << c.link;
        EXPECT_EQ(r.err, c.error) << c.link;
    }
    // The refusals must also leave things as they were: the file's text, the directory, and the
    // link's own target, read without following it.
    EXPECT_EQ(readAll(work / "quint.cfg"), "satellite AO-91\n");
    EXPECT_TRUE(fs::is_directory(work / "folder"));
    EXPECT_EQ(fs::read_symlink(work / "pointer"), work / "quint.cfg");
    // A link an earlier simulator left behind when it was killed is its to replace.
    fs::create_symlink("/dev/pts/999999", work / "radio");
    const ProgramRun again = run("quintsim", "ts2000 radio" + controls);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("link: radio"), std::string::npos) << again.out;
    // symlink_status looks at the link itself. A plain exists() would follow it and report a
    // dangling link as absent, hiding one left behind after quit.
    EXPECT_FALSE(fs::exists(fs::symlink_status(work / "radio")));
}

} // namespace
