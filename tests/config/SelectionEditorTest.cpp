/*
 * Exercises setSelection, which records a satellite's mode in quint.sel, one line of name and mode
 * per satellite, and returns 1 on success or 0 after a message. Its messages show the stages:
 * check the words, lock quint.sel, read the old file, make a temporary, write it. The tests look
 * at the returned value, the resulting file, the messages and leftover temporaries, because a
 * failure at one of these stages must leave the old selections whole. Files and captured output
 * belong to a ScratchContext, and a test that needs a clean start creates another inside its loop.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/ConfigParser.h"
#include "config/SelectionEditor.h"
#include "pc/Dos.h"
#include "pc/host/ScratchContext.h"

namespace {

using namespace std::string_literals;

struct RewriteCase {
    const char* what;
    std::optional<std::string> before; // quint.sel
    const char* name;
    const char* mode;
    const char* after;
};

// Files a rewrite left beside quint.sel.
int temporaries(const pc::host::ScratchContext& directory) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
        // rfind with position 0 can match only at the start, so this is a prefix test; it adds 1
        // for each name beginning with quint.tmp, links included.
        count += entry.path().filename().string().rfind("quint.tmp", 0) == 0;
    }
    return count;
}

class SelectionFile : public ::testing::Test {
protected:
    pc::host::ScratchContext scratch;
};

TEST_F(SelectionFile, RewriteReplacesOrAppendsTheSatellitesLine) {
    // Names match in either case but keep the spelling already in the file, and a name listed
    // twice gets the new mode on both lines. The whole file is normalised on the way: line feeds
    // become CR LF, while comments, blank lines and third tokens go. An empty mode still leaves
    // the blank after the name. In the last row the NUL ends a line, so AO10 is found on a line of
    // its own.
    const RewriteCase cases[] = {
        {"new file", std::nullopt, "AO10", "B", "AO10 B\r\n"},
        {"name kept as written", "AO10 B\r\n", "ao10", "L", "AO10 L\r\n"},
        {"default mode", "AO10 B\r\n", "AO10", "", "AO10 \r\n"},
        {"appended as typed", "AO10 B\r\n", "fo-29", "JA", "AO10 B\r\nfo-29 JA\r\n"},
        {"listed twice", "AO10 B\nRS-44 L\nao10 X\n", "Ao10", "K",
         "AO10 K\r\nRS-44 L\r\nao10 K\r\n"},
        {"comments and extra tokens dropped", "; mine\nAO10 B extra\n\n  RS-44\n", "SO-50", "",
         "AO10 B\r\nRS-44 \r\nSO-50 \r\n"},
        {"tokens as the reader cut them", "\x01\x02 \xff\0AO10\n"s, "AO10", "U",
         "\x01\x02 \xff\r\nAO10 U\r\n"},
    };
    for (const RewriteCase& c : cases) {
        // The rows share one directory, so a row that starts without a file has to remove what an
        // earlier one left.
        if (c.before) {
            scratch.writeFile("quint.sel", *c.before);
        } else {
            ::unlink((scratch.path() + "/quint.sel").c_str());
        }
        SelectionEditor editor;
        EXPECT_EQ(editor.setSelection(c.name, c.mode), 1) << c.what;
        EXPECT_EQ(scratch.readFile("quint.sel"), c.after) << c.what;
        EXPECT_EQ(temporaries(scratch), 0) << c.what;
        EXPECT_EQ(scratch.takeOutput(), "") << c.what;
    }
}

TEST_F(SelectionFile, RecordedModeChoosesTheSection) {
    scratch.writeFile("quint.cfg", "satellite AO-07 A\nbeacon 1\nsatellite AO-07 B\nbeacon 2\n");
    struct Step {
        const char* mode;
        // Beacons are given in MHz in quint.cfg, so 2e6 means the section of mode B was chosen.
        // The empty mode takes the first section, b matches B, and BB fits neither section and
        // yields 0.
        double beacon;
    } steps[] = {{"B", 2e6}, {"", 1e6}, {"b", 2e6}, {"BB", 0}};
    for (const Step& step : steps) {
        SelectionEditor editor;
        ASSERT_EQ(editor.setSelection("ao-07", step.mode), 1);
        // Created after the selection is written and anew for each step, so no state of an earlier
        // parser can decide the result.
        ConfigParser parser;
        const ModeConfig* found = parser.findModeConfig("AO-07");
        EXPECT_DOUBLE_EQ(found ? found->mainPlanConfig.downlinkFrequency : 0, step.beacon)
            << step.mode;
    }
}

TEST_F(SelectionFile, StaleTemporaryLinkIsNeverFollowed) {
    scratch.writeFile("victim", "keep");
    // Writing through this link would overwrite victim. The rewrite must still succeed, so it
    // cannot depend on the name quint.tmp being free.
    ASSERT_EQ(::symlink("victim", (scratch.path() + "/quint.tmp").c_str()), 0);
    SelectionEditor editor;
    EXPECT_EQ(editor.setSelection("AO10", "B"), 1);
    EXPECT_EQ(scratch.readFile("quint.sel"), "AO10 B\r\n");
    EXPECT_EQ(scratch.readFile("victim"), "keep");
    EXPECT_EQ(temporaries(scratch), 1); // the link, not ours to remove
}

TEST_F(SelectionFile, NameThatWouldNotReadBackIsRefused) {
    // Each of these would come back from the file as something else: with an empty name the mode L
    // would be read as the satellite, a blank moves part of the name into the mode, a line feed
    // starts a second entry, and a leading semicolon turns the line into a comment.
    struct Case {
        const char* name;
        const char* mode;
        const char* message;
    } cases[] = {
        {"", "L", "Error, a satellite name is one word without blanks or tabs\n"},
        {"AO 10", "B", "Error, a satellite name is one word without blanks or tabs\n"},
        {"AO10\t", "B", "Error, a satellite name is one word without blanks or tabs\n"},
        {"AO10\nRS-44", "B", "Error, a satellite name is one word without blanks or tabs\n"},
        {";AO10", "B", "Error, a satellite name is one word without blanks or tabs\n"},
        {"AO10", "B L", "Error, a transponder mode name is one word without blanks or tabs\n"},
        {"AO10", "\t", "Error, a transponder mode name is one word without blanks or tabs\n"},
    };
    // A refusal must neither change an existing file nor create a missing one.
    for (const bool listed : {true, false}) {
        for (const Case& c : cases) {
            pc::host::ScratchContext fresh;
            if (listed) {
                fresh.writeFile("quint.sel", "AO10 B\r\n");
            }
            SelectionEditor editor;
            EXPECT_EQ(editor.setSelection(c.name, c.mode), 0) << c.name;
            EXPECT_EQ(fresh.takeErrorOutput(), c.message) << c.name;
            EXPECT_EQ(fresh.takeOutput(), "") << c.name;
            EXPECT_EQ(fresh.readFile("quint.sel"),
                      listed ? std::optional<std::string>("AO10 B\r\n") : std::nullopt)
                << c.name;
            EXPECT_EQ(temporaries(fresh), 0) << c.name;
        }
    }
}

// Takes every file handle of the program but `spare`; they are given back at the end.
class HandlesTaken {
public:
    explicit HandlesTaken(const pc::host::ScratchContext& directory, int spare) {
        directory.writeFile("filler", "");
        // Opens the same file until the handle table is full, then frees handles from the top.
        // With spare = 3, handles 19, 18 and 17 are closed and last ends at 16.
        while (dos::open("filler", dos::readOnly).ok) {
        }
        for (int i = 0; i < spare; ++i) {
            dos::close(last--);
        }
    }
    ~HandlesTaken() {
        // Handles 0 to 4 are the DOS standard devices and stay open. Everything from 5 to last is
        // taken to be this object's, so no other file may be open when it is created.
        for (uint16_t handle = 5; handle <= last; ++handle) {
            dos::close(handle);
        }
    }

private:
    // Highest handle still held; a DOS program has 20 by default, numbered 0 to 19.
    uint16_t last = 19;
};

TEST_F(SelectionFile, FailedRewriteLeavesTheOldFileAndNoTemporary) {
    struct Case {
        const char* what;
        int spareHandles; // for the lock, the old file and the temporary
        bool diskFills;
        const char* message;
    } cases[] = {
        {"old file cannot be read", 1, false, "Error, can't read quint.sel\n"},
        {"temporary cannot be made", 2, false, "Error, can't create a temp file\n"},
        {"disk full", 3, true, "Error, can't write the temp file\n"},
    };
    // 8 bytes and ten lines of 9 make 98, more than the limit of 64 set below, while the longest
    // message expected under that limit has 33.
    std::string selections = "AO10 B\r\n";
    for (int i = 0; i < 10; ++i) {
        selections += "RS-" + std::to_string(40 + i) + " L\r\n";
    }
    for (const Case& c : cases) {
        pc::host::ScratchContext fresh;
        fresh.writeFile("quint.sel", selections);
        // Room for the message, not for the rewritten file.
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        // Only the soft limit is lowered; an unprivileged process could not raise the hard one
        // again.
        const rlimit small{64, before.rlim_max};
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with an error instead.
        auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
        {
            // The inner block gives the handles back before the checks read the files.
            HandlesTaken taken(fresh, c.spareHandles);
            if (c.diskFills) {
                ::setrlimit(RLIMIT_FSIZE, &small);
            }
            SelectionEditor editor;
            EXPECT_EQ(editor.setSelection("AO10", "L"), 0) << c.what;
            ::setrlimit(RLIMIT_FSIZE, &before);
        }
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(fresh.takeOutput(), c.message) << c.what;
        EXPECT_EQ(fresh.readFile("quint.sel"), selections) << c.what;
        EXPECT_EQ(temporaries(fresh), 0) << c.what;
    }
}

TEST_F(SelectionFile, SelectionThatIsNoFileOfItsOwnIsNotRewritten) {
    const std::string dir = scratch.path();
    scratch.writeFile("victim", "keep");
    ASSERT_EQ(::mkdir((dir + "/directory").c_str(), 0700), 0);
    scratch.writeFile("directory/keep", "x");
    // Opening a FIFO for reading normally blocks until a writer appears, so an editor that simply
    // opened quint.sel would hang here.
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    for (const char* target : {"victim", "directory", "fifo"}) {
        ::unlink((dir + "/quint.sel").c_str());
        ASSERT_EQ(::symlink(target, (dir + "/quint.sel").c_str()), 0);
        SelectionEditor editor;
        EXPECT_EQ(editor.setSelection("AO10", "L"), 0) << target;
        EXPECT_EQ(scratch.takeOutput(), "Error, can't lock quint.sel\n") << target;
        EXPECT_EQ(temporaries(scratch), 0) << target;
    }
    ::unlink((dir + "/quint.sel").c_str());
    // Now quint.sel is itself a directory, not a link to one. The file moved along inside it shows
    // at the end that it was not replaced.
    ASSERT_EQ(::rename((dir + "/directory").c_str(), (dir + "/quint.sel").c_str()), 0);
    SelectionEditor editor;
    EXPECT_EQ(editor.setSelection("AO10", "L"), 0);
    EXPECT_EQ(scratch.takeOutput(), "Error, can't lock quint.sel\n");
    EXPECT_EQ(scratch.readFile("victim"), "keep");
    EXPECT_EQ(scratch.readFile("quint.sel/keep"), "x");
}

} // namespace
