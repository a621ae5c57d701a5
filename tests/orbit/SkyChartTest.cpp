// The sky chart of passes: drawn by the gnuplot of the PATH into the picture named, refused with
// a message when there is none, and names from the element file kept from changing the script.
#include "orbit/SkyChart.h"
#include "orbit/OrbitCommand.h"

#include "pc/host/ScratchContext.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The installed orbitdrv on the host, in a scratch directory, with the PATH given.
class SkyChartCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(std::string(QUINT_SOURCE_DIR) + "/examples/amateur.tle");
        std::ostringstream text;
        text << in.rdbuf();
        scratch.writeFile("amateur.tle", text.str());
    }

    int passesWithChart(const std::string& path, const std::string& picture) {
        const std::string command =
            "cd '" + scratch.path() + "' && QUINT_RUNTIME_DIR='" + scratch.path() + "' PATH='" +
            path + "' '" + QUINT_BIN_DIR +
            "/orbitdrv' passes --tle amateur.tle --sat 'ISS (ZARYA)' --station 51.56,3.0,20 "
            "--start 2026-12-22T00:00:00Z --hours 12 --min-el 10 --plot '" +
            picture + "' >table 2>errors";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pc::host::ScratchContext scratch;
};

TEST_F(SkyChartCommand, GnuplotDrawsThePassesIntoThePicture) {
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "gnuplot is not installed";
    }
    // A relative directory first: it is never searched.
    scratch.writeFile("gnuplot", "#!/bin/sh\nexit 3\n");
    ::chmod((scratch.path() + "/gnuplot").c_str(), 0755);
    ASSERT_EQ(passesWithChart(std::string(".:") + std::getenv("PATH"), "sky chart.png"), 0)
        << *scratch.readFile("errors");
    EXPECT_NE(scratch.readFile("table")->find("2026-12-22T06:53"), std::string::npos);
    const std::optional<std::string> png = scratch.readFile("sky chart.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->substr(0, 4), "\x89PNG");
    EXPECT_GT(png->size(), 10000u);
}

TEST_F(SkyChartCommand, WithoutGnuplotTheCommandSaysItCannotDraw) {
    EXPECT_EQ(passesWithChart(scratch.path(), "sky.png"), 1);
    EXPECT_EQ(*scratch.readFile("errors"),
              "orbitdrv: --plot: gnuplot is not installed, so no sky chart can be drawn\n");
    EXPECT_NE(scratch.readFile("table")->find("rise,"), std::string::npos)
        << "the table comes first";
    EXPECT_FALSE(scratch.exists("sky.png"));
}

TEST(SkyChart, NamesCannotEndTheScriptsStrings) {
    const orbit::SkyChart chart("IT'S\nsystem 'rm -rf ~'", "a'b.png");
    const std::string script = chart.script();
    EXPECT_NE(script.find("set output 'a''b.png'\n"), std::string::npos) << script;
    EXPECT_NE(script.find("set title 'IT''Ssystem ''rm -rf ~'''\n"), std::string::npos) << script;
    EXPECT_EQ(script.find("\nsystem"), std::string::npos);
}

} // namespace
