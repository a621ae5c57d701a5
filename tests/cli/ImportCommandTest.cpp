// quint import: what the community's files become in quint.cfg, read back through the parser
// and the selection file as the tuner reads them; what is skipped and why; and files that are
// not what they claim, which print nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ImportCommand.h"
#include "cli/JsonReader.h"
#include "config/ConfigChecker.h"
#include "config/ConfigParser.h"
#include "config/SelectionEditor.h"
#include "pc/host/ScratchContext.h"

namespace {

// Reads in binary so that the bytes, line ends included, reach the importer as they are stored. A
// file that cannot be opened gives an empty string here, and the failure shows later, when the
// importer gets that text.
std::string exampleFile(const std::string& name) {
    std::ifstream in(std::string(QUINT_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A transmitter list of the given objects, written as SatNOGS DB exports it.
std::string satnogsList(const std::vector<std::string>& objects) {
    std::string text = "[\n";
    for (size_t i = 0; i < objects.size(); ++i) {
        text += "  {" + objects[i] + "}" + (i + 1 < objects.size() ? ",\n" : "\n");
    }
    return text + "]\n";
}

// The frequencies are text rather than numbers so that a test can pass null for an end that is not
// known. What is given as more comes last and must bring its own leading comma; it may repeat a
// key already written, such as status, and the tests count on the later value winning.
std::string transceiver(const std::string& uuid, uint32_t catalog, const std::string& uplink,
                        const std::string& downlink, const std::string& more = "") {
    return "\"uuid\": \"" + uuid + "\", \"type\": \"Transceiver\", \"alive\": true, " +
           "\"status\": \"active\", \"mode\": \"FM\", \"norad_cat_id\": " +
           std::to_string(catalog) + ", \"uplink_low\": " + uplink +
           ", \"downlink_low\": " + downlink + more;
}

struct Outcome {
    // 0 even when entries were skipped; 1 for wrong usage or a file that cannot be read, and then
    // out is expected to be empty.
    int status;
    std::string out;
    std::string err;
};

class ImportCommand : public ::testing::Test {
protected:
    Outcome run(std::vector<const char*> arguments) {
        // The command sees the full argument list as main would get it, so the two words in front
        // are added here and the tests give just what follows them. An empty list therefore stands
        // for a bare quint import.
        arguments.insert(arguments.begin(), {"quint", "import"});
        const int status = importCommand(static_cast<int>(arguments.size()), arguments.data());
        // Taking the output also empties it, which is what lets a test call run in a loop and
        // compare the whole text of each round.
        return {status, scratch.takeOutput(), scratch.takeErrorOutput()};
    }

    // The section that the tuner gets for the satellite once quint mode has chosen `mode`.
    ModeConfig selected(const char* satellite, const char* mode) {
        SelectionEditor editor;
        // The selection has to be stored before the parser looks the satellite up, because the
        // lookup follows it. The quint.cfg read here is the one expectVerifies wrote, so that call
        // must come first in a test.
        EXPECT_EQ(editor.setSelection(satellite, mode), 1);
        // Drops what the editor printed, so that it does not turn up in the output of a later run.
        scratch.takeOutput();
        ConfigParser parser;
        const ModeConfig* found = parser.findModeConfig(satellite);
        EXPECT_NE(found, nullptr) << satellite << " " << mode;
        // Returned by value, so the section outlives the parser it was found in. When nothing was
        // found, an empty section lets the caller's comparisons fail one by one instead of reading
        // through a null pointer.
        return found ? *found : ModeConfig{};
    }

    void expectVerifies(const std::string& config) {
        // The file stays in the scratch context after the check, and selected reads it from there.
        scratch.writeFile("quint.cfg", config);
        ConfigChecker checker;
        EXPECT_EQ(checker.verify(), 0) << scratch.takeOutput();
        std::istringstream lines(config);
        for (std::string line; std::getline(lines, line);) {
            // The checker's verdict is not relied on for length: each line, without its line end,
            // is measured against the limit of the reader that will load it.
            EXPECT_LE(line.size(), LineReader::lineLength) << line;
        }
    }

    // GoogleTest builds a new fixture for each test, so files and selections do not carry over
    // between tests. Within one test they do, and later runs see the files written earlier.
    pc::host::ScratchContext scratch;
};

struct ReadBackCase {
    const char* satellite;
    const char* mode;
    uint16_t kind;
    double downlinkHz;
    // What this holds depends on kind. For planUplink it is the uplink frequency itself. For
    // planTransponder it is uplink minus downlink, negative when the downlink is higher, as with
    // QO-100. For planInvertingTransponder it is uplink plus downlink, the sum that stays constant
    // while tuning across the passband. For planNone it is 0.
    double uplinkValueHz;
    uint16_t downlinkMode;
    // 0 for the transponders and for downlinks without an uplink; the transceiver rows carry a
    // mode on both ends, or modeNone on both where the mode is no mode word.
    uint16_t uplinkMode;
};

TEST_F(ImportCommand, ExampleFilesBecomeSectionsThatVerifyAndReadBack) {
    scratch.writeFile("satnogs-transmitters.json", exampleFile("satnogs-transmitters.json"));
    scratch.writeFile("07530.trsp", exampleFile("07530.trsp"));
    scratch.writeFile("amateur.tle", exampleFile("amateur.tle"));
    const Outcome imported =
        run({"satnogs-transmitters.json", "07530.trsp", "--elements", "amateur.tle"});
    // Skipped entries do not make the import fail: the status is 0 although five lines go to the
    // error output. That text is compared whole, so an additional or reordered message fails the
    // test too.
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err,
              "quint import: satnogs-transmitters.json: Ln4RcX8wPz2KmVb6QtYs9d \"Mode V/U FM "
              "repeater (second listing)\": skipped, invalid\n"
              "quint import: satnogs-transmitters.json: Rc3MxW9tLq5ZbNv7KpYs2f \"SSTV events\": "
              "skipped, inactive\n"
              "quint import: satnogs-transmitters.json: Kt9PzL3xVm6WcQb2RnYs8f \"Mode L/U "
              "transponder, uplink passband not yet known\": skipped, a passband on one end and "
              "a single frequency on the other\n"
              "quint import: satnogs-transmitters.json: Xn2VcR8mTq5ZbKw3LpYs7d \"9k6 GMSK "
              "telemetry\": skipped, not alive\n"
              "quint import: satnogs-transmitters.json: Fp8KzQ2tWm6XcRn4VbLs9g \"S-band "
              "downlink, frequency to be announced\": skipped, no frequency\n");
    expectVerifies(imported.out);
    // The ISS's name in the elements holds blanks, AO-91 is not in them: both by number.
    const ReadBackCase cases[] = {
        {"FO-29", "LIN", planInvertingTransponder, 435.85e6, 581.8e6, modeUsb, 0},
        {"FO-29", "CW", planNone, 435.795e6, 0, modeCw, 0},
        {"RS-44", "LIN", planInvertingTransponder, 435.64e6, 581.605e6, modeUsb, 0},
        {"SO-50", "FM", planUplink, 436.795e6, 145.85e6, modeFm, modeFm},
        {"25544", "FM", planUplink, 437.8e6, 145.99e6, modeFm, modeFm},
        {"25544", "AFSK", planUplink, 145.825e6, 145.825e6, modeNone, modeNone},
        {"QO-100", "LIN", planTransponder, 10489.675e6, -8089.5e6, modeUsb, 0},
        {"43017", "FM", planUplink, 145.96e6, 435.25e6, modeFm, modeFm},
        {"43017", "DUV", planNone, 145.96e6, 0, modeNone, 0},
        {"AO-07", "LIN", planTransponder, 29.45e6, 116.45e6, modeUsb, 0},
        {"ao-07", "lin2", planInvertingTransponder, 145.95e6, 578.1e6, modeUsb, 0},
        {"AO-07", "CW", planNone, 145.9725e6, 0, modeCw, 0},
    };
    // A satellite occurs here with several modes, so each new selection must replace the one
    // before it. The row in small letters shows that neither the satellite nor the mode is matched
    // by case.
    for (const ReadBackCase& c : cases) {
        SCOPED_TRACE(std::string(c.satellite) + " " + c.mode);
        const PlanConfig plan = selected(c.satellite, c.mode).mainPlanConfig;
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_DOUBLE_EQ(plan.downlinkFrequency, c.downlinkHz);
        EXPECT_DOUBLE_EQ(plan.uplinkValue, c.uplinkValueHz);
        EXPECT_EQ(plan.downlinkMode, c.downlinkMode);
        EXPECT_EQ(plan.uplinkMode, c.uplinkMode);
    }
    // The first section of a satellite is the one used before quint mode chooses another.
    EXPECT_EQ(imported.out.find("satellite FO-29 LIN") < imported.out.find("satellite FO-29 CW"),
              true);
    // The same satellites as Orbit Mean-Elements Messages name the sections alike.
    for (const char* elements : {"amateur.json", "amateur.csv", "amateur.xml"}) {
        scratch.writeFile(elements, exampleFile(elements));
        // The whole output is compared, not just the names, so the comments and the order of the
        // sections must not depend on the format of the element file either.
        EXPECT_EQ(run({"satnogs-transmitters.json", "07530.trsp", "--elements", elements}).out,
                  imported.out)
            << elements;
    }
}

struct SkipCase {
    const char* what;
    std::string object;
    // Just the words after "skipped, "; the test puts the file and the uuid in front.
    const char* reason;
};

TEST_F(ImportCommand, EachUnusableEntryIsSkippedWithItsReasonAndTheRestImported) {
    // The members the passband cases share. It ends in a comma, so the frequencies can follow
    // directly, and each case puts its uuid before it.
    const std::string linear = "\"type\": \"Transponder\", \"norad_cat_id\": 24278, ";
    // Most cases start from a usable transceiver and spoil one thing by repeating a key, for
    // example norad_cat_id as 0 and then as null. The passband cases spell out their edges: a
    // downlink from 435900000 to 435800000 is reported as reversed rather than quietly swapped.
    const SkipCase cases[] = {
        {"inactive",
         transceiver("u1", 27607, "145850000", "436795000", ", \"status\": \"inactive\""),
         "inactive"},
        {"invalid", transceiver("u1", 27607, "145850000", "436795000", ", \"status\": \"invalid\""),
         "invalid"},
        {"not alive", transceiver("u1", 27607, "145850000", "436795000", ", \"alive\": false"),
         "not alive"},
        {"nothing", transceiver("u1", 27607, "null", "null"), "no frequency"},
        {"uplink only", transceiver("u1", 27607, "145850000", "null"), "no downlink frequency"},
        {"no catalog number",
         transceiver("u1", 0, "145850000", "436795000", ", \"norad_cat_id\": null"),
         "no catalog number"},
        {"unknown type",
         transceiver("u1", 27607, "145850000", "436795000", ", \"type\": \"Radar\""),
         "type \"Radar\" is no transmitter, transceiver or transponder"},
        {"downlink edges reversed",
         "\"uuid\": \"u1\", " + linear +
             "\"uplink_low\": 145900000, \"uplink_high\": 146000000, "
             "\"downlink_low\": 435900000, \"downlink_high\": 435800000",
         "its downlink's upper edge is below its lower edge"},
        {"uplink edges reversed",
         "\"uuid\": \"u1\", " + linear +
             "\"uplink_low\": 146000000, \"uplink_high\": 145900000, "
             "\"downlink_low\": 435800000, \"downlink_high\": 435900000",
         "its uplink's upper edge is below its lower edge"},
        {"passband on one end",
         "\"uuid\": \"u1\", " + linear +
             "\"uplink_low\": 145900000, \"downlink_low\": 435800000, \"downlink_high\": 435900000",
         "a passband on one end and a single frequency on the other"},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The unusable entry comes first and a good one second, so the test fails if a skip ends
        // the reading of the list.
        scratch.writeFile("list.json", satnogsList({c.object, transceiver("u2", 27607, "145850000",
                                                                          "436795000")}));
        const Outcome imported = run({"list.json"});
        EXPECT_EQ(imported.status, 0);
        EXPECT_EQ(imported.err,
                  std::string("quint import: list.json: u1: skipped, ") + c.reason + "\n");
        // The frequencies given in Hz are written in MHz: 145850000 becomes 145.850. No element
        // file is given, so the satellite goes by its catalog number.
        EXPECT_NE(imported.out.find("satellite 27607 FM\nuplink 145.850 fm\ndownlink 436.795 fm\n"),
                  std::string::npos)
            << imported.out;
    }
}

struct MalformedCase {
    const char* what;
    // The name matters as well as the text: .json is read as a transmitter list and .trsp as a
    // transponder file, whose catalog number comes from the name.
    const char* file;
    std::string text;
    const char* message;
};

TEST_F(ImportCommand, AMalformedFileIsOneLineNamingItAndNothingIsPrinted) {
    const MalformedCase cases[] = {
        {"not JSON", "list.json", "[\n  {\"uuid\": \"a\",\n   \"alive\": tru}\n]\n",
         "list.json: line 3: a value was expected"},
        {"a string not closed", "list.json", "[{\"uuid\": \"a}]",
         "list.json: line 1: a string is not closed"},
        {"text after the list", "list.json", "[]\n[]",
         "list.json: line 2: text after the end of the document"},
        {"nested without end", "list.json", std::string(1000, '['),
         "list.json: line 1: nested too deeply"},
        {"not a list", "list.json", "{\"uuid\": \"a\"}",
         "list.json: line 1: not a list of transmitters"},
        {"an entry not an object", "list.json", "[\n{},\n7]",
         "list.json: line 3, entry 2: not an object"},
        {"frequency as a string", "list.json", "[\n{\"uuid\": \"a\", \"downlink_low\": \"145.9\"}]",
         "list.json: line 2, entry 1 (a): downlink_low is not a frequency in Hz"},
        {"frequency in MHz", "list.json", "[{\"uplink_high\": 145.9}]",
         "list.json: line 1, entry 1: uplink_high is not a frequency in Hz"},
        {"negative frequency", "list.json", "[{\"uplink_low\": -145900000}]",
         "list.json: line 1, entry 1: uplink_low is not a frequency in Hz"},
        {"alive as a word", "list.json", "[{\"alive\": \"yes\"}]",
         "list.json: line 1, entry 1: alive is not true or false"},
        {"catalog number as text", "list.json", "[{\"norad_cat_id\": \"25544\"}]",
         "list.json: line 1, entry 1: norad_cat_id is not a catalog number"},
        {"a value before a title", "07530.trsp", "UP_LOW=145850000\n",
         "07530.trsp: line 1: a value before the first [title]"},
        {"a line of neither kind", "07530.trsp", "[Mode A]\n\nUP_LOW 145850000\n",
         "07530.trsp: line 3: neither a [title] nor KEY=VALUE"},
        {"a frequency that is no number", "07530.trsp", "[Mode A]\nDOWN_HIGH=29.5\n",
         "07530.trsp: line 2: DOWN_HIGH is not a frequency in Hz"},
        {"invert as a word", "07530.trsp", "[Mode B]\r\nINVERT=yes\r\n",
         "07530.trsp: line 2: INVERT is not true or false"},
        {"not named by a number", "ao07.trsp", "[Mode A]\n",
         "ao07.trsp: a transponder file is named by its catalog number, NNNNN.trsp"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        scratch.writeFile(c.file, c.text);
        // A good file before the bad one: not even its sections are printed.
        scratch.writeFile("good.json",
                          satnogsList({transceiver("u2", 27607, "145850000", "436795000")}));
        // The bad file is read after the good one has been accepted, so the sections must be held
        // back until all files are read.
        const Outcome imported = run({"good.json", c.file});
        EXPECT_EQ(imported.status, 1);
        EXPECT_EQ(imported.out, "");
        EXPECT_EQ(imported.err, std::string("quint import: ") + c.message + "\n");
    }
}

TEST_F(ImportCommand, UsageFilesAndElementsThatCannotBeRead) {
    scratch.writeFile("good.json",
                      satnogsList({transceiver("u2", 27607, "145850000", "436795000")}));
    scratch.writeFile("bad.tle", "SO-50\n1 2760?U 02058C   26355.37500000\n2 27607  64.5560\n");
    scratch.writeFile("none.tle", "no sets here\n");
    scratch.writeFile("nameless.json", "[{\"OBJECT_NAME\": \"SO-50\"}]");
    // Each message is the complete line expected, because the usage text, unlike the other errors,
    // does not start with the command's name. The cases cover no files at all, an option without
    // its value, an unknown option, and element files without usable satellites.
    const struct {
        std::vector<const char*> arguments;
        const char* message;
    } cases[] = {
        {{}, "usage: quint import FILE... [--elements ELEMENTS_FILE]"},
        {{"--elements", "bad.tle"}, "usage: quint import FILE... [--elements ELEMENTS_FILE]"},
        {{"good.json", "--elements"}, "usage: quint import FILE... [--elements ELEMENTS_FILE]"},
        {{"good.json", "--names", "x"}, "usage: quint import FILE... [--elements ELEMENTS_FILE]"},
        {{"missing.json"}, "quint import: missing.json: File not found"},
        {{"good.json", "--elements", "bad.tle"},
         "quint import: bad.tle: line 2: no catalog number in columns 3-7"},
        {{"good.json", "--elements", "none.tle"}, "quint import: none.tle: no satellites in it"},
        {{"good.json", "--elements", "nameless.json"},
         "quint import: nameless.json: SO-50: NORAD_CAT_ID is missing"},
    };
    for (const auto& c : cases) {
        const Outcome imported = run(c.arguments);
        EXPECT_EQ(imported.status, 1) << c.message;
        EXPECT_EQ(imported.out, "");
        EXPECT_EQ(imported.err, std::string(c.message) + "\n");
    }
}

TEST_F(ImportCommand, SatellitesAreNamedAsTheElementFileNamesThemWhereQuintCfgCanHoldTheName) {
    // One second line serves all the sets. Its catalog number is 00000, so the numbers expected
    // below can come from the first lines alone.
    const std::string line2 =
        "2 00000  51.6390 112.4500 0006120  75.3000 284.8800 15.50123456590122\n";
    // Each set tries one rule for names. Blanks, too great a length or a leading semicolon, which
    // would start a comment, make the satellite go by number. So does so-50, as it differs from
    // the earlier SO-50 just in case. The last set has no name line. A0042 is the five-character
    // form of a number above 99999: A stands for 10, giving 100042.
    scratch.writeFile(
        "sets.tle",
        "SO-50\n1 27607U 02058C   26355.37500000  .00000410  00000-0  54000-4 0  9991\n" + line2 +
            "ISS (ZARYA)\n1 25544U 98067A   26355.50000000  .00012000  00000-0  21500-3 0  9990\n" +
            line2 +
            "AN-EXTREMELY-LONG-NAME\n1 43017U 17073E   26355.50000000  .00000000  00000-0  00000-0 "
            "0  9990\n" +
            line2 +
            ";HIDDEN\n1 43700U 18090A   26355.25000000  .00000140  00000-0  00000-0 0  9995\n" +
            line2 +
            "NEWSAT\n1 A0042U 26001A   26355.25000000  .00000140  00000-0  00000-0 0  9995\n" +
            line2 +
            "so-50\n1 99999U 26001B   26355.25000000  .00000140  00000-0  00000-0 0  9995\n" +
            line2 + "1 44909U 19096E   26355.45833333  .00000002  00000-0  25000-4 0  9997\n" +
            line2);
    scratch.writeFile("list.json",
                      satnogsList({transceiver("a", 27607, "145850000", "436795000"),
                                   transceiver("b", 25544, "145990000", "437800000"),
                                   transceiver("c", 43017, "435250000", "145960000"),
                                   transceiver("d", 43700, "2400050000", "10489550000"),
                                   transceiver("e", 100042, "145900000", "435900000"),
                                   transceiver("f", 99999, "145910000", "435910000"),
                                   transceiver("g", 44909, "145935000", "435610000")}));
    const Outcome imported = run({"list.json", "--elements", "sets.tle"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    expectVerifies(imported.out);
    // The downlinks all differ, so a name attached to the wrong satellite shows up as a wrong
    // frequency.
    const struct {
        const char* name;
        double downlinkHz;
    } expected[] = {
        {"SO-50", 436.795e6}, {"25544", 437.8e6},  {"43017", 145.96e6}, {"43700", 10489.55e6},
        {"NEWSAT", 435.9e6},  {"99999", 435.91e6}, {"44909", 435.61e6},
    };
    for (const auto& satellite : expected) {
        SCOPED_TRACE(satellite.name);
        EXPECT_DOUBLE_EQ(selected(satellite.name, "FM").mainPlanConfig.downlinkFrequency,
                         satellite.downlinkHz);
    }
    // The name that could not be used is kept in a comment, together with the number to track the
    // satellite by.
    EXPECT_NE(imported.out.find("; ISS (ZARYA), catalog number 25544: orbitdrv track --as 25544\n"),
              std::string::npos);
}

TEST_F(ImportCommand, ModeNamesStayUniqueWithinFiveCharactersAndReadBack) {
    std::vector<std::string> objects;
    // Twelve entries with the same mode take the numbering past 9, where a second digit no longer
    // fits behind BPSK.
    for (int i = 0; i < 12; ++i) {
        objects.push_back(
            "\"uuid\": \"t" + std::to_string(i) +
            "\", \"type\": \"Transmitter\", \"mode\": \"BPSK\", \"norad_cat_id\": 44909, "
            "\"downlink_low\": " +
            std::to_string(437000000 + 10000 * i));
    }
    scratch.writeFile("list.json", satnogsList(objects));
    const Outcome imported = run({"list.json"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    expectVerifies(imported.out);
    // The first keeps the plain name and the second gets 2. From 10 on the word is cut to make
    // room: five characters less two digits leave BPS, hence BPS10 rather than BPSK10.
    const char* names[] = {"BPSK",  "BPSK2", "BPSK3", "BPSK4", "BPSK5", "BPSK6",
                           "BPSK7", "BPSK8", "BPSK9", "BPS10", "BPS11", "BPS12"};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(names[i]);
        const PlanConfig plan = selected("44909", names[i]).mainPlanConfig;
        // The step of 10 kHz ties each name to its entry: BPS12 is the last, with i = 11, and must
        // read back as 437.11 MHz.
        EXPECT_DOUBLE_EQ(plan.downlinkFrequency, 437e6 + 10000 * i);
        EXPECT_EQ(plan.downlinkMode, modeNone); // BPSK is no mode word: the radio keeps its own
    }
}

TEST_F(ImportCommand, ADescriptionStaysOneCommentLineWhateverItHolds) {
    // The doubled backslashes leave JSON escapes in the file, which the reader turns into a real
    // line feed, carriage return and escape character. Copied as they are, they would put xcvr and
    // rx on lines of their own, as settings. The 200 letters and the characters outside ASCII test
    // the length of the comment line.
    const std::string description = "Mode V/U\\nxcvr ts2000 2\\rrx kenwood 1\\u001b[2J " +
                                    std::string(200, 'x') + " caf\\u00e9 \\ud83d\\udce1";
    scratch.writeFile("list.json",
                      satnogsList({"\"uuid\": \"a\", \"description\": \"" + description +
                                       "\", \"type\": \"Transponder\", \"invert\": true, "
                                       "\"mode\": \"LSB\", \"norad_cat_id\": 24278, "
                                       "\"uplink_low\": 145900001, \"uplink_high\": 146000000, "
                                       "\"downlink_low\": 435800000, \"downlink_high\": 435900000",
                                   "\"uuid\": \"b\", \"description\": \"\\u001b]0;owned\\u0007\", "
                                   "\"status\": \"inactive\""}));
    const Outcome imported = run({"list.json"});
    ASSERT_EQ(imported.status, 0);
    expectVerifies(imported.out);
    // The section is called LIN after its passband, while the mode LSB decides just the downlink
    // mode checked below.
    const ModeConfig mode = selected("24278", "LIN");
    EXPECT_EQ(mode.rx.type, 0); // the text of the description drives no radio
    // Inverting, so the value is the sum of the passband centres. The uplink runs from 145900001
    // to 146000000, whose middle is 145950000.5, and the half hertz must survive the way through
    // the text: 581800000.5 in all.
    EXPECT_DOUBLE_EQ(mode.mainPlanConfig.uplinkValue, 145950000.5 + 435850000);
    EXPECT_EQ(mode.mainPlanConfig.downlinkMode, modeLsb);
    EXPECT_NE(imported.out.find("; Mode V/U xcvr ts2000 2 rx kenwood 1 [2J xxx"),
              std::string::npos);
    // Messages get the same treatment as comments: the escape and bell characters come out as
    // blanks and cannot steer the terminal. The entry has no type, number or frequency either, yet
    // the status is the reason given.
    EXPECT_EQ(imported.err, "quint import: list.json: b \" ]0;owned \": skipped, inactive\n");
}

TEST(JsonReader, StringsDecodeTheirEscapesToUtf8) {
    JsonValue value;
    std::string error;
    // The text starts with a UTF-8 byte order mark and a blank, both of which the reader must pass
    // over before the list.
    ASSERT_TRUE(
        JsonReader("\xEF\xBB\xBF [\"a\\\"\\\\\\/\\t\\u00e9\\u20ac\\ud83d\\udce1\", \"\\ud83d!\"]")
            .read(value, error))
        << error;
    ASSERT_EQ(value.items.size(), 2u);
    // The pair d83d dce1 is one character: 0x10000 + 0x3D * 0x400 + 0xE1 = 0x1F4E1, four bytes in
    // UTF-8. Encoding each half by itself would give six bytes that are not valid UTF-8.
    EXPECT_EQ(value.items[0].text, "a\"\\/\t\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xA1");
    EXPECT_EQ(value.items[1].text, "\xEF\xBF\xBD!"); // half a pair is no character
}

} // namespace
