// quint, quinttsr and orbitdrv as real programs: each test has a runtime directory and a working
// directory of its own, runs the installed programs there and compares what they print.
#include "ProgramSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e;

// Callers append "/name" to this, and runIn puts the result in single quotes for the shell, so a
// directory name holding a single quote would break every command.
const std::string bin = QUINT_BIN_DIR;

// The section has no xcvr line. AO-91 can therefore be selected here with no COM device given,
// while the sections with an xcvr line further down fail for want of one.
constexpr const char* station = "satellite AO-91\n"
                                "uplink 435.250 fm\n"
                                "downlink 145.960 fm\n";

// Puts a one-satellite configuration into each test's working directory and wraps the programs in
// helpers. All of them go through run, which checks the exit status; quint also wants an empty
// standard error, and startOrbitDriver and load add what a successful start must show. A test that
// expects text on standard error calls run or runIn itself.
class ResidentPrograms : public ProgramDirectories {
protected:
    void SetUp() override {
        // The base goes first: it makes root/work, which writeConfig writes into.
        ProgramDirectories::SetUp();
        writeConfig(station);
    }

    // Runs a program in the working directory with extra environment (NAME=value ...); it must
    // end with `status`.
    ProgramRun run(const std::string& program, const std::string& arguments,
                   const std::string& environment = "", int status = 0) {
        // A status of -1 stands for a program that died of a signal or hung past the limit, so it
        // never matches an expected exit status.
        ProgramRun r = runIn(root / "work", program, arguments, environment);
        EXPECT_EQ(r.status, status) << program << " " << arguments;
        return r;
    }
    std::string quint(const std::string& arguments, const std::string& environment = "",
                      int status = 0) {
        const ProgramRun o = run(bin + "/quint", arguments, environment, status);
        // Holds for failing commands too: a caller passing status 1 still asserts that the
        // complaint went to standard output alone.
        EXPECT_EQ(o.err, "") << arguments;
        return o.out;
    }
    std::string orbitdrv(const std::string& arguments, const std::string& environment = "") {
        // Status 0 is required here, so refused orbitdrv commands have to be run through runIn.
        return run(bin + "/orbitdrv", arguments, environment).out;
    }
    void startOrbitDriver(const std::string& environment = "") {
        // The command returns although the driver stays: the resident is detached from its
        // starter, and run waits for the starter only.
        ASSERT_EQ(orbitdrv("resident", environment), "");
        // Counts every orbitdrv this process has adopted, so an earlier driver must be gone before
        // this is called again.
        ASSERT_EQ(adoptedChildren("orbitdrv").size(), 1u);
    }
    void load(const std::string& environment = "") {
        ASSERT_EQ(quint("load", environment), "Quintrel TSR Loaded\n");
    }
};

TEST_F(ResidentPrograms, ResidentCommandsWithoutTheTunerSayItIsNotLoaded) {
    // "x" is no command at all and "Verify" is refused by a loaded tuner with "Huh?". Both get the
    // same answer as the rest here, so the missing tuner is reported before the command is judged.
    for (const char* command : {"check", "Verify", "debug", "halt", "select AO-91", "tune", "x"}) {
        EXPECT_EQ(quint(command, "", 1), "Quintrel TSR is not loaded\n") << command;
    }
}

TEST_F(ResidentPrograms, TunerThatNeverAnswersIsGivenUpAndQuintFails) {
    // A resident with the tuner's signature that hangs in the first call it takes.
    run(bin + "/pc_owner", "64 RadioDRV");
    // Found by the file name of its executable. The size check below guards the later uses of
    // hung[0].
    const std::vector<pid_t> hung = adoptedChildren("pc_owner");
    ASSERT_EQ(hung.size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun r = run(bin + "/quint", "check", "", 1);
    // Only a lower bound, as the time includes starting the shell and quint. The upper bound is
    // the 60 s limit in runCommand, after which the status would be -1.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << "longer than any selection takes";
    EXPECT_EQ(r.out, "Quintrel TSR did not answer\n");
    EXPECT_EQ(r.err, "quint: INT 64h did not answer within 10 s\n");
    ::kill(hung[0], SIGKILL);
    // Reaps the child here, so that TearDown has nothing left to wait for.
    ASSERT_TRUE(ends(hung[0]));
}

TEST_F(ResidentPrograms, LoadReportsEachOutcomeOfTheStart) {
    // Without QVORB=0 the load insists on an orbit driver, and none runs yet.
    EXPECT_EQ(quint("load", "", 1), "Quintrel TSR not loaded, no OrbitDRV\n");
    EXPECT_TRUE(adoptedChildren("quinttsr").empty());
    EXPECT_EQ(quint("load", "QVORB=0"), "Quintrel TSR Loaded\n");
    // A configuration exists, but no satellite has been selected yet, and that alone gives this
    // answer.
    EXPECT_EQ(quint("check"), "Tuning disabled, invalid or missing configuration\n");
    EXPECT_EQ(quint("load", "QVORB=0", 1), "Quintrel TSR already loaded\n");
    // Still one: the refused second load neither replaced the first tuner nor left another behind.
    EXPECT_EQ(adoptedChildren("quinttsr").size(), 1u);
}

TEST_F(ResidentPrograms, LoadNamesTheInterruptAnotherProgramHolds) {
    // QVORB is read as hexadecimal, so the driver sits at 64h, the tuner's own default. 6 * 16 + 4
    // = 100 is the decimal number in the message below.
    startOrbitDriver("QVORB=64");
    EXPECT_EQ(quint("load", "QVORB=0", 1), "Cannot load TSR, INT 100(dec) already in use\n");
    // Something does answer at 64h, but it is the driver: an occupied vector alone does not pass
    // for a loaded tuner.
    EXPECT_EQ(quint("check", "", 1), "Quintrel TSR is not loaded\n");
    // Vectors that hold the PC's own handlers are as taken: a tuner there could be reached by
    // nobody.
    const struct {
        // Hexadecimal again, while the message is decimal: 20 gives 2 * 16 = 32 and 75 gives 7 *
        // 16 + 5 = 117.
        const char* qvrad;
        const char* printed;
    } unreachable[] = {
        {"QVRAD=20", "Cannot load TSR, INT 32(dec) already in use\n"},
        {"QVRAD=75", "Cannot load TSR, INT 117(dec) already in use\n"},
    };
    for (const auto& c : unreachable) {
        EXPECT_EQ(quint("load", std::string(c.qvrad) + " QVORB=0", 1), c.printed) << c.qvrad;
    }
    EXPECT_TRUE(adoptedChildren("quinttsr").empty());
    // QVRAD set to nothing counts as not set: the load goes for 64h again, which the driver still
    // holds.
    EXPECT_EQ(quint("load", "QVRAD= QVORB=0", 1), "Cannot load TSR, INT 100(dec) already in use\n");
}

TEST_F(ResidentPrograms, LoadWithoutTheTunerBesideQuintFails) {
    // A quinttsr in the working directory is not the installed one and is never started.
    fs::copy_file(bin + "/quint", root / "quint");
    // The copied quint lies in root and the tuner in root/work, the current directory. Only a
    // search of the current directory would find it.
    fs::copy_file(bin + "/quinttsr", root / "work" / "quinttsr");
    // The quint helper would run the installed program, which does have its tuner beside it.
    const ProgramRun o = run((root / "quint").string(), "load", "QVORB=0", 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err,
              "FAIL: File not found\nquint: cannot start " + (root / "quinttsr").string() + "\n");
    EXPECT_TRUE(adoptedChildren("quinttsr").empty());
}

TEST_F(ResidentPrograms, ProgramsRunByHandSayWhatIsWrongAndFail) {
    // The order of the rows matters: the first needs empty vectors, and the first row with status
    // 1 makes the loop start both residents, which then stay for all later rows.
    const struct {
        const char* program;
        const char* arguments;
        const char* environment;
        int status;
        const char* error;
    } cases[] = {
        {"quinttsr", "", "", 2, "quinttsr: no orbit driver at INT 63h (QVORB=0 for none)\n"},
        {"quinttsr", "", "QVORB=0", 1, "quinttsr: already resident at INT 64h\n"},
        {"quinttsr", "", "QVORB=0 QVRAD=63", 1,
         "quinttsr: INT 63h is in use (QVRAD names another)\n"},
        {"orbitdrv", "resident", "", 1, "orbitdrv: INT 63h is taken already\n"},
        {"orbitdrv", "bogus", "", 2,
         "orbitdrv: unknown command \"bogus\"; orbitdrv alone lists them\n"},
        {"orbitdrv", "select", "", 2, "orbitdrv: select needs a satellite name\n"},
    };
    for (const auto& c : cases) {
        // True once, at the second row. It also relies on the first row having left no resident,
        // since any child would keep the driver and tuner from being started.
        if (c.status == 1 && adoptedChildren("").empty()) {
            startOrbitDriver(); // the rest find the vectors taken
            load();
        }
        const ProgramRun r =
            runIn(root / "work", bin + "/" + c.program, c.arguments, c.environment);
        EXPECT_EQ(r.status, c.status) << c.program << " " << c.environment;
        EXPECT_EQ(r.out, "") << c.program << " " << c.environment;
        EXPECT_EQ(r.err, c.error) << c.program << " " << c.environment;
    }
    // None of the refused starts left a second resident or drove out the first.
    EXPECT_EQ(adoptedChildren("quinttsr").size(), 1u);
    EXPECT_EQ(adoptedChildren("orbitdrv").size(), 1u);
}

TEST_F(ResidentPrograms, OperatorSessionThroughTheRadioApi) {
    startOrbitDriver();
    load();
    // The name is put in front by each row. The bare "select" has an empty name, hence its "select
    // " directly followed by the colon.
    const std::string noSection = ": no section for it in quint.cfg, in the mode quint.sel names\n";
    const struct {
        const char* command;
        const char* printed;
        std::string error; // the tuner's reason, from quint
        int status;
    } session[] = {
        {"select XO-99", "Set Satellite Failed\n", "quint: select XO-99" + noSection, 1},
        {"check", "Tuning disabled, invalid or missing configuration\n", "", 0},
        {"select ao-91", "Satellite Set to ao-91\n", "", 0},
        {"check", "Tuning enabled\n", "", 0},
        {"tune 1e-5", "tune using velocity = 1.000000e-005\n", "", 0},
        {"tune", "tune using velocity = 0.000000e+000\n", "", 0},
        {"tune -2.5e-6", "tune using velocity = -2.500000e-006\n", "", 0},
        {"debug", "Software Version 1.10\r\n", "", 0},
        {"x", "Huh?\n", "", 1},
        {"Verify", "Huh?\n", "", 1},
        {"halt", "Tuning halted\n", "", 0},
        {"check", "Tuning disabled, invalid or missing configuration\n", "", 0},
        {"select", "Set Satellite Failed\n", "quint: select " + noSection, 1},
    };
    // One tuner serves all rows, so each depends on those before: "check" reports disabled after
    // the failed select, enabled after "ao-91" and disabled again after "halt". Rows cannot be
    // reordered or dropped on their own.
    for (const auto& step : session) {
        const ProgramRun r = run(bin + "/quint", step.command, "", step.status);
        EXPECT_EQ(r.out, step.printed) << step.command;
        EXPECT_EQ(r.err, step.error) << step.command;
    }
}

TEST_F(ResidentPrograms, FailedSelectionTellsWhyOnQuintsErrorAndInTheTunersLog) {
    // Replaces the fixture's file. The last word of an xcvr line is the port: "kenwood 2" leads to
    // the COM2 message and "ic910 1" to the COM1 one.
    writeConfig("satellite AO-91\nuplink 435.250 fm\ndownlink 145.960 fm\n"
                "satellite RS-44\nuplink 145.965 usb\ndownlink 435.640 usb\nxcvr kenwood 2\n"
                "satellite IO-86\nuplink 145.880 fm\ndownlink 435.880 fm\nxcvr ic910 1\n");
    load("QVORB=0");
    const struct {
        const char* satellite;
        // Every line must end in a newline: the loop below steps from one to the next, and without
        // a last one find returns npos, the + 1 wraps to 0 and the loop never ends.
        std::string reasons;
    } cases[] = {
        {"XO-99", "select XO-99: no section for it in quint.cfg, in the mode quint.sel names\n"},
        {"RS-44", "COM2 has no device: QVCOM2 was not set at quint load\n"
                  "radio type 1 on port 2 did not start\n"},
        {"IO-86", "COM1 has no device: QVCOM1 was not set at quint load\n"
                  "radio type 11 on port 1 did not start\n"},
    };
    std::string logged;
    for (const auto& c : cases) {
        const ProgramRun r = run(bin + "/quint", std::string("select ") + c.satellite, "", 1);
        EXPECT_EQ(r.out, "Set Satellite Failed\n") << c.satellite;
        std::string fromQuint;
        for (std::size_t at = 0; at < c.reasons.size();) {
            // One past the newline, so the piece keeps it. For RS-44 the loop runs twice and gives
            // two lines, each with its own "quint: ".
            const std::size_t end = c.reasons.find('\n', at) + 1;
            fromQuint += "quint: " + c.reasons.substr(at, end - at);
            at = end;
        }
        EXPECT_EQ(r.err, fromQuint) << c.satellite;
        // Collected in the order of the selections, which is the order the log must show.
        logged += c.reasons;
    }
    // The tuner's log holds the same lines, each after the time and the program's name.
    std::istringstream log(readAll(root / "run" / "quinttsr.log"));
    std::string line, lines;
    while (std::getline(log, line)) {
        const std::size_t name = line.find(" quinttsr[");
        ASSERT_NE(name, std::string::npos) << line;
        // Keeps what follows "]: ", searched from the program's name on, so that nothing in the
        // time before it can match. The 3 is the length of "]: ".
        lines += line.substr(line.find("]: ", name) + 3) + "\n";
    }
    // Whole equality: an extra line in the log, say from the load, would fail as well.
    EXPECT_EQ(lines, logged);
}

TEST_F(ResidentPrograms, OrbitDriverCallsReachTheTunerAndTheDriver) {
    startOrbitDriver();
    load();
    // Each line: this call as the driver got it, the call before it, the calls so far.
    EXPECT_EQ(orbitdrv("switch 1"), "AX=FE01 BX=FD00 CX=0002\n");
    // The select arrives as a single call, with no FDh ahead of it: BX is still the switch before,
    // and the count goes from 2 to 3.
    EXPECT_EQ(orbitdrv("select AO-91"), "AX=FB00 BX=FE01 CX=0003\n");
    EXPECT_EQ(quint("check"), "Tuning enabled\n");
    // Two calls since the select, FD01 and FE01, take the count from 3 to 5, so the "check"
    // between them did not reach the driver. FDh now carries 01, where it carried 00 before a
    // satellite was selected.
    EXPECT_EQ(orbitdrv("switch 1"), "AX=FE01 BX=FD01 CX=0005\n");
    EXPECT_EQ(orbitdrv("switch 0"), "AX=FE00 BX=FD00 CX=0007\n");
    EXPECT_EQ(quint("check"), "Tuning disabled, invalid or missing configuration\n");
}

TEST_F(ResidentPrograms, StoppedTunerGivesBothVectorsBack) {
    startOrbitDriver();
    // The base line without a tuner: the first call of all, with nothing before it.
    ASSERT_EQ(orbitdrv("switch 1"), "AX=FE01 BX=0000 CX=0001\n");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        load();
        // The tuner is given a satellite and a velocity first, so that the signal meets it with
        // tuning enabled.
        ASSERT_EQ(quint("select AO-91"), "Satellite Set to AO-91\n");
        ASSERT_EQ(quint("tune 1e-5"), "tune using velocity = 1.000000e-005\n");
        const std::vector<pid_t> tuner = adoptedChildren("quinttsr");
        ASSERT_EQ(tuner.size(), 1u);
        ::kill(tuner[0], signal);
        // It must be gone before the next pass, whose load would otherwise be refused as already
        // loaded.
        ASSERT_TRUE(ends(tuner[0]));
        EXPECT_EQ(quint("check", "", 1), "Quintrel TSR is not loaded\n");
        // Only the driver answers now: one call reaches it, with no FDh before.
        const std::string answer = orbitdrv("switch 1");
        // The first 16 characters are AX and BX; CX is left out because the one driver counts on
        // through the passes. BX=FE01 is the previous "switch 1": neither the load, select and
        // tune nor the tuner's end called the driver in between.
        EXPECT_EQ(answer.substr(0, 16), "AX=FE01 BX=FE01 ") << answer;
    }
}

} // namespace

namespace {

using namespace e2e;

// What a resident killed without a chance to give its vectors back left in the runtime directory.
std::vector<std::string> leftBy(const fs::path& runtime, pid_t pid) {
    std::vector<std::string> left;
    char mark[24];
    // The dots on both sides keep one pid from matching inside another: ".12." is not found in a
    // name with ".123.".
    std::snprintf(mark, sizeof mark, ".%d.", static_cast<int>(pid));
    for (const auto& entry : fs::directory_iterator(runtime)) {
        if (entry.path().filename().string().find(mark) != std::string::npos) {
            left.push_back(entry.path().filename().string());
        }
    }
    return left;
}

TEST_F(ResidentPrograms, KilledResidentLeavesTheOtherReachableAndCanBeStartedAgain) {
    startOrbitDriver();
    load();
    const pid_t tuner = adoptedChildren("quinttsr").at(0);
    ::kill(tuner, SIGKILL);
    ASSERT_TRUE(ends(tuner));
    // The driver answers by itself, without the tuner's FDh before.
    const std::string answer = orbitdrv("switch 1");
    // Compares AX only; the whole answer is printed if that fails.
    EXPECT_EQ(answer.substr(0, 8), "AX=FE01 ") << answer;
    EXPECT_EQ(quint("check", "", 1), "Quintrel TSR is not loaded\n");
    load();
    // Asked only after the new load, which is what clears away the names the killed tuner left.
    EXPECT_EQ(leftBy(root / "run", tuner), std::vector<std::string>{});
    EXPECT_EQ(orbitdrv("select AO-91").substr(0, 8), "AX=FB00 ");
    EXPECT_EQ(quint("check"), "Tuning enabled\n");

    // Leaves the driver alone on its vector, so that the first answer of its successor shows no
    // FDh.
    stopChildren("quinttsr");
    const pid_t driver = adoptedChildren("orbitdrv").at(0);
    ::kill(driver, SIGKILL);
    ASSERT_TRUE(ends(driver));
    startOrbitDriver();
    // A new process counts from the start: nothing before this call, and a count of 1.
    EXPECT_EQ(orbitdrv("switch 1"), "AX=FE01 BX=0000 CX=0001\n");
    EXPECT_EQ(leftBy(root / "run", driver), std::vector<std::string>{});
}

} // namespace

namespace {

using namespace e2e;

// A driver gone from behind the tuner's hook, killed or stopped: a new one takes its place there,
// and the hook's calls reach it as they reached the old one.
TEST_F(ResidentPrograms, NewOrbitDriverTakesTheGoneOnesPlaceBehindTheTunersHook) {
    // SIGKILL gives the driver no chance to clean up, SIGTERM does; what follows must be the same
    // for both.
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        startOrbitDriver();
        load();
        const pid_t driver = adoptedChildren("orbitdrv").at(0);
        ::kill(driver, signal);
        ASSERT_TRUE(ends(driver));
        // The tuner keeps running meanwhile, so the new driver has to come in behind a hook that
        // is already there.
        startOrbitDriver();
        // The new driver's first calls: the tuner's FDh, then the switch itself.
        EXPECT_EQ(orbitdrv("switch 1"), "AX=FE01 BX=FD00 CX=0002\n");
        EXPECT_EQ(orbitdrv("select AO-91"), "AX=FB00 BX=FE01 CX=0003\n");
        EXPECT_EQ(quint("check"), "Tuning enabled\n");
        // Without the tuner the vector is the new driver's alone.
        stopChildren("quinttsr");
        // One call more than the select, 3 to 4, with FB00 right before it: no FDh came, so the
        // hook is gone.
        EXPECT_EQ(orbitdrv("switch 1"), "AX=FE01 BX=FB00 CX=0004\n");
        stopChildren("orbitdrv");
        // With both residents stopped, no vector name may remain. Other files, such as the tuner's
        // log, may, so only names starting with "int" count. The iterator also lists links whose
        // target is gone.
        for (const auto& entry : fs::directory_iterator(root / "run")) {
            EXPECT_NE(entry.path().filename().string().substr(0, 3), "int")
                << entry.path() << " is left, and leads nowhere";
        }
    }
}

} // namespace
