#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "config/ConfigParser.h"
#include "config/SelectionEditor.h"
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

class SelectionFile : public ::testing::Test {
protected:
    pc::host::ScratchContext scratch;
};

TEST_F(SelectionFile, RewriteReplacesOrAppendsTheSatellitesLine) {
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
        if (c.before) {
            scratch.writeFile("quint.sel", *c.before);
        } else {
            ::unlink((scratch.path() + "/quint.sel").c_str());
        }
        SelectionEditor editor;
        EXPECT_EQ(editor.setSelection(c.name, c.mode), 1) << c.what;
        EXPECT_EQ(scratch.readFile("quint.sel"), c.after) << c.what;
        EXPECT_FALSE(scratch.exists("quint.tmp")) << c.what;
        EXPECT_EQ(scratch.takeOutput(), "") << c.what;
    }
}

TEST_F(SelectionFile, RecordedModeChoosesTheSection) {
    scratch.writeFile("quint.cfg", "satellite AO-07 A\nbeacon 1\nsatellite AO-07 B\nbeacon 2\n");
    struct Step {
        const char* mode;
        double beacon;
    } steps[] = {{"B", 2e6}, {"", 1e6}, {"b", 2e6}, {"BB", 0}};
    for (const Step& step : steps) {
        SelectionEditor editor;
        ASSERT_EQ(editor.setSelection("ao-07", step.mode), 1);
        ConfigParser parser;
        const ModeConfig* found = parser.findModeConfig("AO-07");
        EXPECT_DOUBLE_EQ(found ? found->mainPlanConfig.downlinkFrequency : 0, step.beacon)
            << step.mode;
    }
}

struct FailureCase {
    const char* what;
    void (*arrange)(const std::string& directory);
    const char* message;
    bool temporaryRemains; // not ours to remove
};

TEST_F(SelectionFile, FailedRewriteLeavesTheOldFileAndNoTemporary) {
    const FailureCase cases[] = {
        {"temporary cannot be made",
         [](const std::string& d) { ::mkdir((d + "/quint.tmp").c_str(), 0700); },
         "Error, can't create a temp file\n", true},
        {"disk full",
         [](const std::string& d) { ::symlink("/dev/full", (d + "/quint.tmp").c_str()); },
         "Error, can't write the temp file\n", false},
    };
    for (const FailureCase& c : cases) {
        pc::host::ScratchContext fresh;
        fresh.writeFile("quint.sel", "AO10 B\r\n");
        c.arrange(fresh.path());
        SelectionEditor editor;
        EXPECT_EQ(editor.setSelection("AO10", "L"), 0) << c.what;
        EXPECT_EQ(fresh.takeOutput(), c.message) << c.what;
        EXPECT_EQ(fresh.readFile("quint.sel"), "AO10 B\r\n") << c.what;
        EXPECT_EQ(fresh.exists("quint.tmp"), c.temporaryRemains) << c.what;
    }
}

TEST_F(SelectionFile, FailedRenameIsReportedAndRemovesTheTemporary) {
    // A directory in quint.sel's place cannot be replaced by a file.
    ASSERT_EQ(::mkdir((scratch.path() + "/quint.sel").c_str(), 0700), 0);
    scratch.writeFile("quint.sel/keep", "x");
    SelectionEditor editor;
    EXPECT_EQ(editor.setSelection("AO10", "L"), 0);
    EXPECT_EQ(scratch.takeOutput(), "Error, can't replace quint.sel\n");
    EXPECT_FALSE(scratch.exists("quint.tmp"));
    EXPECT_EQ(scratch.readFile("quint.sel/keep"), "x");
}

} // namespace
