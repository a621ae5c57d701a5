// quintsim's radios driven by another program: Hamlib's rigctl with each radio's model number, on
// the radio's link. Every command must work the first time, without a time-out or a retry, give
// back the value it set, and leave the radio's display as the real radio's would be. Skipped
// where rigctl is not installed (Debian's libhamlib-utils).
#include "ProgramSupport.h"
#include "SimulatedRadio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using e2e::Simulator;

// One rigctl run: its commands, and the lines it answers ("*" for a line of Hamlib's own, such
// as a passband it does not read from the radio).
struct RigctlRun {
    std::string commands;
    std::vector<std::string> answers;
};

struct Client {
    const char* name;
    const char* model;  // quintsim's
    const char* hamlib; // rigctl's model number
    std::vector<RigctlRun> runs;
    std::vector<std::string> shown; // display lines that must have come, in order
};

std::ostream& operator<<(std::ostream& out, const Client& c) {
    return out << c.name;
}

// rigctl's answers, without the line its trace puts first.
std::vector<std::string> answersOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Opened rig model", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

bool matches(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    if (lines.size() != expected.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (expected[i] != "*" && expected[i] != lines[i]) {
            return false;
        }
    }
    return true;
}

// What in Hamlib's trace shows a command that did not work at once. A refusal is no fault: the
// Icom radios refuse what they lack, as the filter width Hamlib asks them for, and a frequency
// outside the band, which Hamlib then exchanges the bands for.
constexpr const char* faultMarks[] = {"Timed out", "retry", "Protocol error"};

class HamlibClient : public e2e::ProgramDirectories, public testing::WithParamInterface<Client> {
protected:
    void SetUp() override {
        if (std::system("command -v rigctl >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
        }
        ProgramDirectories::SetUp();
        link = (root / "radio").string();
        radio = std::make_unique<Simulator>(GetParam().model, link);
        ASSERT_TRUE(radio->showsLink(link)) << radio->shown();
    }
    void TearDown() override {
        radio.reset();
        if (!root.empty()) {
            ProgramDirectories::TearDown();
        }
    }

    // rigctl with the cache off, so that every read goes to the radio, and its full trace.
    e2e::ProgramRun rigctl(const std::string& commands) {
        return e2e::runIn(root / "work", "timeout",
                          std::string("60 rigctl -vvvvv -m ") + GetParam().hamlib + " -r '" + link +
                              "' '\\set_cache' 0 " + commands);
    }
    // Whether the display has shown its lines in this order (it shows the last command a moment
    // after rigctl ends).
    // Empty when it has; else the first line missing.
    std::string unshownLine() const {
        std::size_t from = 0;
        for (const std::string& line : GetParam().shown) {
            const std::size_t at = radio->shown().find(line + "\n", from);
            if (at == std::string::npos) {
                return line + " not after: " + radio->shown().substr(from);
            }
            from = at + line.size();
        }
        return {};
    }

    std::string link;
    std::unique_ptr<Simulator> radio;
};

TEST_P(HamlibClient, EveryCommandWorksAtOnceWithTheValueItSet) {
    for (const RigctlRun& run : GetParam().runs) {
        SCOPED_TRACE(run.commands);
        const e2e::ProgramRun result = rigctl(run.commands);
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(matches(answersOf(result.out), run.answers)) << result.out;
        for (const char* mark : faultMarks) {
            const std::size_t at = result.err.find(mark);
            EXPECT_EQ(at, std::string::npos)
                << mark << " in: " << result.err.substr(at == std::string::npos ? 0 : at, 200);
        }
    }
    std::string missing;
    EXPECT_TRUE(e2e::eventually([&] { return (missing = unshownLine()).empty(); })) << missing;
}

const std::string vfoAndSplit = "F 435100000 f M USB 0 m V VFOB v F 145800000 f V VFOA f "
                                "S 1 VFOB s I 145950000 i T 1 t T 0 t";
const std::vector<std::string> vfoAndSplitAnswers = {
    "435100000", "USB", "*", "VFOB", "145800000", "435100000", "1", "VFOB", "145950000", "1", "0"};

const std::string kenwoodCommands = "F 145800000 f M FM 0 m V VFOB v F 435000000 f V VFOA f "
                                    "S 1 VFOB s I 435200000 i T 1 t T 0 t";
const std::vector<std::string> kenwoodAnswers = {
    "145800000", "FM", "*", "VFOB", "435000000", "145800000", "1", "VFOB", "435200000", "1", "0"};

INSTANTIATE_TEST_SUITE_P(
    Radios, HamlibClient,
    testing::Values(
        Client{"ft817",
               "ft817",
               "1020",
               {{vfoAndSplit, vfoAndSplitAnswers}},
               {"A 435.100000 USB | B 145.800000 FM | rx B tx B",
                "A 435.100000 USB | B 145.950000 FM | rx A tx B SPLIT TRANSMIT",
                "A 435.100000 USB | B 145.950000 FM | rx A tx B SPLIT"}},
        Client{"ft100",
               "ft100",
               "1021",
               {{vfoAndSplit, vfoAndSplitAnswers}},
               {"A 435.100000 USB | B 145.800000 FM | rx B tx B",
                "A 435.100000 USB | B 145.950000 FM | rx A tx B SPLIT TRANSMIT",
                "A 435.100000 USB | B 145.950000 FM | rx A tx B SPLIT"}},
        // Hamlib's FT-847 has no VFO selection; its split is the radio's satellite mode. A second
        // rigctl opens the radio while it is still in satellite mode.
        Client{
            "ft847",
            "ft847",
            "1001",
            {{"F 435100000 f M USB 0 m T 1 t T 0 t S 1 VFOB s I 145950000 i X CW 0 x "
              "F 435000000 f",
              {"435100000", "USB", "*", "1", "0", "1", "Sub", "145950000", "CW", "*", "435000000"}},
             {"f", {"435100000"}}},
            {"MAIN 435.100000 USB | RX 435.850000 USB | TX 145.950000 LSB CAT SAT",
             "MAIN 435.100000 USB | RX 435.000000 USB | TX 145.950000 CW CAT SAT"}},
        // Never answers: what Hamlib sets shows on the display only. rigctl ends with CAT off.
        Client{"ft736",
               "ft736",
               "1010",
               {{"M CW 100 F 145800000 M FM 0 S 1 VFOB I 435200000 X CW 0", {}}},
               {"rx 145.900000 CW-N | tx 145.900000 CW-N", "rx 145.800000 FM | tx 145.800000 FM",
                "rx 435.850000 USB | tx 435.200000 CW SAT", "CAT off"}},
        Client{"kenwood",
               "kenwood",
               "2009",
               {{kenwoodCommands, kenwoodAnswers}},
               {"A 145.800000 FM | B 435.100000 USB | rx B tx B",
                "A 145.800000 FM | B 435.200000 USB | rx A tx B TRANSMIT"}},
        Client{"ts2000",
               "ts2000",
               "2014",
               {{kenwoodCommands, kenwoodAnswers}},
               {"A 145.800000 FM | B 435.200000 USB | rx A tx B TRANSMIT"}},
        Client{"ts790",
               "ts790",
               "2007",
               {{"F 145800000 f M FM 0 m V VFOB v F 145700000 f V VFOA f S 1 VFOB s "
                 "I 435200000 i T 1 t T 0 t",
                 {"145800000", "FM", "*", "VFOB", "145700000", "145800000", "1", "VFOB",
                  "435200000", "1", "0"}}},
               {"main A 145.800000 FM B 435.200000 USB | sub A 435.900000 USB B 435.900000 USB "
                "TRANSMIT"}},
        // Hamlib's IC-910 cannot read which VFO is in use, nor switch satellite mode; it reads
        // satellite mode before a split frequency.
        Client{"ic910",
               "ic910",
               "3044",
               {{"F 145900000 f M USB 0 m V VFOB F 145800000 f V VFOA f S 1 VFOB s I 435200000 i "
                 "T 1 t T 0 t",
                 {"145900000", "USB", "*", "145800000", "145900000", "1", "VFOB", "435200000", "1",
                  "0"}}},
               {"60 main 435.900000 USB sub 145.900000 USB SPLIT TRANSMIT"}},
        // Hamlib's IC-821H sends a frequency in four bytes, without its 100 MHz digit, refuses its
        // own split and has neither the transmitter nor satellite mode: modes and VFOs only.
        Client{"ic821",
               "ic821",
               "3034",
               {{"f M FM 0 m V VFOB M USB 0 m V VFOA m",
                 {"145900000", "FM", "*", "USB", "*", "FM", "*"}}},
               {"4C main 145.900000 USB sub 435.900000 USB",
                "4C main 145.900000 FM sub 435.900000 USB"}}),
    [](const testing::TestParamInfo<Client>& info) { return std::string(info.param.name); });

} // namespace
