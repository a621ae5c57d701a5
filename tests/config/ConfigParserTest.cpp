/*
 * Checks how ConfigParser turns quint.cfg, together with the selection in quint.sel, into the
 * record of one satellite section, and which error it raises on which line. Each test writes its
 * files into a scratch directory and then calls findModeConfig for a lookup or verify for a pass
 * over the file. A parser derived from the real one notes every error with its line number. Most
 * of the rules stand in tables of cases, and the loops over them use a new parser for each case so
 * that errors do not add up.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigParser.h"
#include "pc/host/ScratchContext.h"

namespace {

using namespace std::string_literals;

// The comparison lets whole lists of reports be checked at once, so an extra error fails a test
// just as a missing one does.
struct Report {
    uint16_t code;
    uint16_t line;
    bool operator==(const Report&) const = default;
};

// Records each error with the line it was met on.
class RecordingParser : public ConfigParser {
public:
    // The base class handles the error first, so the parser behaves as it does without the
    // recording. The line is read from the reader at that moment, before it can move on.
    void reportError(uint16_t code) override {
        ConfigParser::reportError(code);
        reports.push_back({code, reader.lineNumber()});
    }
    std::vector<Report> reports;
};

class ConfigParserFile : public ::testing::Test {
protected:
    // A copy of the section found, or nothing.
    std::optional<ModeConfig> find(const std::string& config, const char* name) {
        // Replaces the quint.cfg of an earlier call, but the parser is the same one, so its
        // reports add up over the calls of a test.
        scratch.writeFile("quint.cfg", config);
        const ModeConfig* found = parser.findModeConfig(name);
        // The section is copied, so it does not depend on what the parser does with its own record
        // afterwards.
        return found ? std::optional<ModeConfig>(*found) : std::nullopt;
    }

    pc::host::ScratchContext scratch;
    RecordingParser parser;
};

TEST_F(ConfigParserFile, FillsTheSectionFromEveryKeyword) {
    // The name is asked for in small letters and still finds AO-07. The line for the satellite
    // next ends the section.
    auto found = find("; a full station\n"
                      "comport 1 4800 4 3f8\n"
                      "comport 3 9600 5 0x3e8\n"
                      "satellite AO-07 B\n"
                      "transponder 577.36 invert\n"
                      "beacon 145.975 cw\n"
                      "downlink2 435.1 fm\n"
                      "transponder2 -10.5\n"
                      "rx ts2000 1 7\n"
                      "rxconverter 116\n"
                      "rx2 icom 3 5c\n"
                      "rxconverter2 -28.5\n"
                      "tx ft847 3\n"
                      "txconverter 1.25e3\n"
                      "satellite next\n",
                      "ao-07");
    ASSERT_TRUE(found);
    const ModeConfig& m = *found;
    EXPECT_EQ(m.mainPlanConfig.kind, planInvertingTransponder);
    // Frequencies are written in megahertz and stored in hertz. The transponder value goes into
    // the same field an uplink frequency would use.
    EXPECT_DOUBLE_EQ(m.mainPlanConfig.uplinkValue, 577.36e6);
    EXPECT_DOUBLE_EQ(m.mainPlanConfig.downlinkFrequency, 145.975e6);
    EXPECT_EQ(m.mainPlanConfig.downlinkMode, modeCw);
    // A transponder line names no mode, and there is no uplink line to set one.
    EXPECT_EQ(m.mainPlanConfig.uplinkMode, modeNone);
    EXPECT_EQ(m.secondPlanConfig.kind, planTransponder);
    EXPECT_DOUBLE_EQ(m.secondPlanConfig.uplinkValue, -10.5e6);
    EXPECT_DOUBLE_EQ(m.secondPlanConfig.downlinkFrequency, 435.1e6);
    EXPECT_EQ(m.secondPlanConfig.downlinkMode, modeFm);

    EXPECT_EQ(m.rx.type, radioTs2000);
    EXPECT_EQ(m.rx.xcvr, 0);
    EXPECT_EQ(m.rx.port, 1);
    // Baud rate, interrupt and base address come from the comport line with the same port number,
    // which stands above the radio line.
    EXPECT_EQ(m.rx.baud, 4800);
    EXPECT_EQ(m.rx.irq, 4);
    EXPECT_EQ(m.rx.ioBase, 0x3f8);
    EXPECT_EQ(m.rx.address, 7);
    EXPECT_DOUBLE_EQ(m.rx.rxConverterHz, 116e6);
    EXPECT_EQ(m.rx.txConverterHz, 0.0);

    EXPECT_EQ(m.rx2.type, radioIcom);
    EXPECT_EQ(m.rx2.address, 0x5c);
    EXPECT_EQ(m.rx2.baud, 9600);
    EXPECT_EQ(m.rx2.irq, 5);
    // The base address is hexadecimal with or without 0x; the other port was written as plain 3f8.
    EXPECT_EQ(m.rx2.ioBase, 0x3e8);
    EXPECT_DOUBLE_EQ(m.rx2.rxConverterHz, -28.5e6);

    EXPECT_EQ(m.tx.type, radioFt847);
    EXPECT_EQ(m.tx.port, 3);
    EXPECT_EQ(m.tx.address, 0); // missing argument: empty token
    EXPECT_DOUBLE_EQ(m.tx.txConverterHz, 1.25e9);
    EXPECT_EQ(m.tx.rxConverterHz, 0.0);
    EXPECT_TRUE(parser.reports.empty());
}

struct RadioCase {
    const char* lines;
    // Filled by position: type, xcvr, port, base address, interrupt, baud rate, address,
    // microphone start and step, then the two converters.
    RadioConfig rx;
};

TEST_F(ConfigParserFile, RadioLinesFillTheRadioRecord) {
    // A comport line counts only for radio lines below it: in the second case it comes too late
    // and the settings stay 0. Addresses are hexadecimal for the ic821 and ic910 but decimal for
    // the ts790, where 5c gives 5. Port numbers are cut to 16 bits before the range check, so
    // 65538 passes as port 2. An rx or tx line after xcvr clears the xcvr flag, even when the
    // receiver itself stays the same.
    const RadioCase cases[] = {
        {"comport 2 9600 3 2f8\nrx ft100 2 5", {radioFt100, 0, 2, 0x2f8, 3, 9600, 5, 0, 0, 0, 0}},
        {"rx ft100 2 5\ncomport 2 9600 3 2f8", {radioFt100, 0, 2, 0, 0, 0, 5, 0, 0, 0, 0}},
        {"comport 4 19200 0 0\nxcvr ic821 4 0x48",
         {radioIc821, 1, 4, 0, 0, 19200, 0x48, 0, 0, 0, 0}},
        {"rx ic910 1 60", {radioIc910, 0, 1, 0, 0, 0, 0x60, 0, 0, 0, 0}},
        {"rx ts790 1 5c", {radioTs790, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0}},
        {"rx kenwood 65538 1", {radioKenwood, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"xcvr ft817 1\nrx ft736 1", {radioFt736, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"xcvr ft817 1\ntx ft736 1", {radioFt817, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"comport 1 1200 4 3f8\nrx micbutton 0 145.9 -10",
         {radioMicButton, 0, 0, 0, 0, 0, 0, 145900000, -10, 0, 0}},
        {"rx micbutton 9 145.9000009", {radioMicButton, 0, 9, 0, 0, 0, 0, 145900000, 0, 0, 0}},
        {"rx micbutton 1 -0.0000019 65535", {radioMicButton, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0}},
        {"rx micbutton 1 1e300", {radioMicButton, 0, 1, 0, 0, 0, 0, INT32_MAX, 0, 0, 0}},
        {"rx micbutton 1 -1e999", {radioMicButton, 0, 1, 0, 0, 0, 0, INT32_MIN, 0, 0, 0}},
    };
    for (const RadioCase& c : cases) {
        RecordingParser fresh;
        // The lines stand above the satellite line, so they reach section S as defaults.
        scratch.writeFile("quint.cfg", c.lines + "\nsatellite S\n"s);
        const ModeConfig* found = fresh.findModeConfig("S");
        ASSERT_NE(found, nullptr) << c.lines;
        const RadioConfig& rx = found->rx;
        const RadioConfig& want = c.rx;
        EXPECT_EQ(rx.type, want.type) << c.lines;
        EXPECT_EQ(rx.xcvr, want.xcvr) << c.lines;
        EXPECT_EQ(rx.port, want.port) << c.lines;
        EXPECT_EQ(rx.ioBase, want.ioBase) << c.lines;
        EXPECT_EQ(rx.irq, want.irq) << c.lines;
        EXPECT_EQ(rx.baud, want.baud) << c.lines;
        EXPECT_EQ(rx.address, want.address) << c.lines;
        // The start is cut towards zero to whole hertz: 145.9000009 gives 145900000 and -0.0000019
        // gives -1. Values beyond 32 bits stop at the nearest limit. The step wraps at 16 bits
        // with a sign, so 65535 is -1.
        EXPECT_EQ(rx.micStartHz, want.micStartHz) << c.lines;
        EXPECT_EQ(rx.micStepHz, want.micStepHz) << c.lines;
    }
}

struct PlanCase {
    const char* lines;
    // Filled by position: kind, downlink frequency, uplink value, downlink mode, uplink mode.
    PlanConfig main;
};

TEST_F(ConfigParserFile, PlanLinesSetKindFrequenciesAndModes) {
    // Only the exact word invert in small letters inverts. The later of an uplink and a
    // transponder line sets kind and value, but a transponder line leaves the mode of an earlier
    // uplink line in place. A beacon line replaces frequency and mode together, and a mode word
    // not known, such as USB in capitals, gives modeNone.
    const PlanCase cases[] = {
        {"transponder 145.9 INVERT", {planTransponder, 0, 145.9e6, 0, 0}},
        {"transponder 145.9 invert extra tokens", {planInvertingTransponder, 0, 145.9e6, 0, 0}},
        {"transponder 145.9 inverted", {planTransponder, 0, 145.9e6, 0, 0}},
        {"transponder 1 invert\nuplink 435.5 usb", {planUplink, 0, 435.5e6, 0, modeUsb}},
        {"uplink 435.5 lsb\ntransponder 581.5 invert",
         {planInvertingTransponder, 0, 581.5e6, 0, modeLsb}},
        {"beacon", {planNone, 0, 0, modeNone, 0}},
        {"beacon 145.95 USB", {planNone, 145.95e6, 0, modeNone, 0}},
        {"downlink 145.95 fsk\nbeacon 29.4 am", {planNone, 29.4e6, 0, modeAm, 0}},
        {"uplink 145.9 fm 1 2", {planUplink, 0, 145.9e6, 0, modeFm}},
    };
    for (const PlanCase& c : cases) {
        RecordingParser fresh;
        scratch.writeFile("quint.cfg", "satellite S\n"s + c.lines + "\n");
        const ModeConfig* found = fresh.findModeConfig("S");
        ASSERT_NE(found, nullptr) << c.lines;
        const PlanConfig& plan = found->mainPlanConfig;
        EXPECT_EQ(plan.kind, c.main.kind) << c.lines;
        EXPECT_DOUBLE_EQ(plan.downlinkFrequency, c.main.downlinkFrequency) << c.lines;
        EXPECT_DOUBLE_EQ(plan.uplinkValue, c.main.uplinkValue) << c.lines;
        EXPECT_EQ(plan.downlinkMode, c.main.downlinkMode) << c.lines;
        EXPECT_EQ(plan.uplinkMode, c.main.uplinkMode) << c.lines;
        // Keywords without the 2 must leave the second plan alone.
        EXPECT_EQ(found->secondPlanConfig.kind, planNone) << c.lines;
    }
}

struct ErrorCase {
    const char* what;
    std::string config;
    Report report;
};

TEST_F(ConfigParserFile, BadLinesRaiseTheirErrorAndStopTheScan) {
    // Code 7 is raised for an unknown command, 4 for an unknown radio and 6 for a port out of
    // range. Blank lines and comments count as lines. The s suffix in the last case keeps the text
    // after the nul, which a plain literal would lose.
    const ErrorCase cases[] = {
        {"capital keyword", "Satellite S\n", {7, 1}},
        {"unknown word", "satellite S\nfrequency 1\n", {7, 2}},
        {"null radio", "satellite S\nrx null 1\n", {4, 2}},
        {"no radio word", "satellite S\ntx\n", {4, 2}},
        {"radio word case", "satellite S\nxcvr FT847 1\n", {4, 2}},
        {"radio port 0", "satellite S\nrx ts790 0\n", {6, 2}},
        {"radio port 5", "satellite S\nrx2 ft847 5\n", {6, 2}},
        {"radio port negative", "satellite S\ntx ft847 -1\n", {6, 2}},
        {"comport 5", "comport 5 9600 4 3f8\nsatellite S\n", {6, 1}},
        {"comport missing", "comport\nsatellite S\n", {6, 1}},
        {"seventh line counts blanks and comments",
         "; station\n\ncomport 1 9600\n  \n; radios\nsatellite S\nbogus\nrx null\n",
         {7, 7}},
        {"only the first is reported", "satellite S\nbad\nworse\nrx null\n", {7, 2}},
        {"binary bytes", "satellite S\n\x01\xff\x7f\n", {7, 2}},
        {"long keyword", "satellite S\n" + std::string(500, 'k') + "\n", {7, 2}},
        {"error before the section", "oops\nsatellite S\n", {7, 1}},
        {"nul splits a keyword", "satellite S\nbea\0con 1\n"s, {7, 2}},
    };
    for (const ErrorCase& c : cases) {
        RecordingParser fresh;
        scratch.writeFile("quint.cfg", c.config);
        EXPECT_EQ(fresh.findModeConfig("S"), nullptr) << c.what;
        // Exactly one report is expected even where further bad lines follow, so the scan has to
        // end at the first.
        EXPECT_EQ(fresh.reports, std::vector<Report>{c.report}) << c.what;
        // Verifying must find the same error on the same line as the lookup; a second parser keeps
        // the two lists apart.
        RecordingParser verifier;
        EXPECT_EQ(verifier.verify(), 1) << c.what;
        EXPECT_EQ(verifier.reports, std::vector<Report>{c.report}) << c.what;
    }
}

TEST_F(ConfigParserFile, AcceptedLinesRaiseNothing) {
    // Missing arguments are no error for these keywords, nor is a file without a satellite, a
    // microphone button on port 0, a radio on a port without a comport line, or names far longer
    // than what is stored.
    const std::string configs[] = {
        "",
        "; nothing but comments\n\n",
        "rx micbutton 0 145\nsatellite S\n",
        "satellite S\nbeacon\nuplink\ntransponder\nrxconverter\ncomport 4\n",
        "satellite S\nrx ft847 4 99999\nsatellite T\nsatellite U B\n",
        "satellite S\ndefault\nsatellite T",
        "satellite " + std::string(200, 's') + " " + std::string(200, 'm'),
    };
    for (const std::string& config : configs) {
        RecordingParser verifier;
        scratch.writeFile("quint.cfg", config);
        EXPECT_EQ(verifier.verify(), 0) << config;
        EXPECT_TRUE(verifier.reports.empty()) << config;
    }
}

TEST_F(ConfigParserFile, MissingFileIsErrorZero) {
    EXPECT_EQ(parser.findModeConfig("S"), nullptr);
    // No line has been read, so the line number is 0 too.
    EXPECT_EQ(parser.reports, (std::vector<Report>{{0, 0}}));
}

TEST_F(ConfigParserFile, ErrorBelowTheSectionFoundDoesNotStopTheLookup) {
    const std::string config = "satellite A\nbeacon 1\nsatellite B\nbeacon 2\nbad line\n";
    // The lookup ends at the line of satellite B, before it can reach the bad line.
    auto found = find(config, "A");
    ASSERT_TRUE(found);
    EXPECT_DOUBLE_EQ(found->mainPlanConfig.downlinkFrequency, 1e6);
    EXPECT_TRUE(parser.reports.empty());
    RecordingParser other;
    EXPECT_EQ(other.findModeConfig("B"), nullptr); // the error is inside B's own section
    EXPECT_EQ(other.reports, (std::vector<Report>{{7, 5}}));
}

TEST_F(ConfigParserFile, DefaultsApplyToTheSectionsBelowThem) {
    // Lines above the first satellite are defaults, and the default line returns to setting them.
    // It does not clear them: B and C still get beacon 10 usb, with the radio changed to ts790,
    // which C then replaces by its own. The beacon line in A names no mode, so usb does not
    // survive there. A keeps the ft847 because the new default comes below it.
    const std::string config = "beacon 10 usb\n"
                               "rx ft847 1\n"
                               "satellite A\n"
                               "beacon 20\n"
                               "default\n"
                               "rx ts790 2\n"
                               "satellite B\n"
                               "satellite C\n"
                               "rx kenwood 3\n";
    struct Case {
        const char* name;
        double beacon;
        uint16_t beaconMode;
        uint16_t radio;
    } cases[] = {
        {"A", 20e6, modeNone, radioFt847},
        {"B", 10e6, modeUsb, radioTs790},
        {"C", 10e6, modeUsb, radioKenwood},
    };
    for (const Case& c : cases) {
        RecordingParser fresh;
        scratch.writeFile("quint.cfg", config);
        const ModeConfig* found = fresh.findModeConfig(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(found->mainPlanConfig.downlinkFrequency, c.beacon) << c.name;
        EXPECT_EQ(found->mainPlanConfig.downlinkMode, c.beaconMode) << c.name;
        EXPECT_EQ(found->rx.type, c.radio) << c.name;
    }
}

struct LookupCase {
    const char* what;
    const char* selection; // quint.sel, or null for none
    const char* name;
    double beacon;        // of the section found, 0 for none
    const char* modeWord; // of the section found, as its line spells it
};

TEST_F(ConfigParserFile, FindsTheSectionByNameAndSelectedMode) {
    // Each section has its own beacon frequency, so the number alone tells which section was
    // found, and 0 is free to stand for none.
    const std::string config = "satellite AO-07 A\nbeacon 1\n"
                               "satellite ao-07 b\nbeacon 2\n"
                               "satellite AO-07 B\nbeacon 3\n"
                               "satellite NOMODE\nbeacon 4\n"
                               "satellite ABCDEFGHIJKLMNOPQRSTUVWXYZ LONGMODE\nbeacon 5\n"
                               "satellite FO-29 JA\nbeacon 6\n"
                               "satellite FO-29\nbeacon 7\n"
                               "satellite LAST\nbeacon 8";
    // Without a selected mode the first section with the name wins, whatever its mode. With one,
    // the mode has to match too, in any case, and there is no falling back to another section.
    // Names and modes in quint.cfg are cut to 19 and 5 characters when stored, but the name asked
    // for and the mode in quint.sel are not: LONGMO has six characters and can't equal the stored
    // LONGM.
    const LookupCase cases[] = {
        {"no selection file: first section", nullptr, "AO-07", 1e6, "A"},
        {"selected mode, any case", "Ao-07 B\n", "AO-07", 2e6, "b"},
        {"first selection line wins", "ao-07 a\nAO-07 B\n", "ao-07", 1e6, "A"},
        {"comments and other satellites", "; modes\nRS-44 L\n\nAO-07 b extra\n", "AO-07", 2e6, "b"},
        {"selected mode no section has", "AO-07 C\n", "AO-07", 0, ""},
        {"line without a mode", "AO-07 \n", "AO-07", 1e6, "A"},
        {"unlisted satellite", nullptr, "SO-50", 0, ""},
        {"section without mode", nullptr, "nomode", 4e6, ""},
        {"section without mode, mode selected", "NOMODE A\n", "NOMODE", 0, ""},
        {"name cut to 19", nullptr, "ABCDEFGHIJKLMNOPQRS", 5e6, "LONGM"},
        {"full name no longer matches", nullptr, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, ""},
        {"mode cut to 5", "ABCDEFGHIJKLMNOPQRS longm\n", "ABCDEFGHIJKLMNOPQRS", 5e6, "LONGM"},
        {"recorded mode of 6 matches nothing", "ABCDEFGHIJKLMNOPQRS LONGMO\n",
         "ABCDEFGHIJKLMNOPQRS", 0, ""},
        {"empty section mode after a named one", nullptr, "FO-29", 6e6, "JA"},
        {"last line without a line feed", nullptr, "LAST", 8e6, ""},
        {"empty name matches nothing", nullptr, "", 0, ""},
    };
    for (const LookupCase& c : cases) {
        RecordingParser fresh;
        scratch.writeFile("quint.cfg", config);
        if (c.selection) {
            scratch.writeFile("quint.sel", c.selection);
        } else {
            // All cases share one directory, so the selection of an earlier case has to go. It
            // does not matter if there is no such file.
            std::remove((scratch.path() + "/quint.sel").c_str());
        }
        const ModeConfig* found = fresh.findModeConfig(c.name);
        EXPECT_DOUBLE_EQ(found ? found->mainPlanConfig.downlinkFrequency : 0, c.beacon) << c.what;
        // When no section is found the mode name is an empty string, not null.
        EXPECT_STREQ(fresh.foundModeName(), c.modeWord) << c.what;
        // A satellite that is not listed is an ordinary result and raises no error.
        EXPECT_TRUE(fresh.reports.empty()) << c.what;
    }
}

TEST_F(ConfigParserFile, SatelliteOnTheLastLineWithoutLineFeedHasNoRecord) {
    // The same line with a line feed is found below. Other lines do count without one, as beacon 8
    // of the satellite LAST above shows.
    EXPECT_FALSE(find("satellite S", "S"));
    ConfigParser fresh;
    scratch.writeFile("quint.cfg", "satellite S\n");
    EXPECT_NE(fresh.findModeConfig("S"), nullptr);
}

TEST_F(ConfigParserFile, SectionsStartFromTheDefaultsNotFromEachOther) {
    // Section B is empty, so whatever it holds beyond the defaults would have leaked from A.
    auto found = find("satellite A\nrx ft847 1\ntransponder 1 invert\nsatellite B\n", "B");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->rx.type, radioNull);
    EXPECT_EQ(found->mainPlanConfig.kind, planNone);
}

TEST_F(ConfigParserFile, ReadsTheFilesOfTheCallersDirectory) {
    scratch.writeFile("quint.cfg", "satellite S\nbeacon 1\n");
    // The newer context becomes the current one, and its directory has no quint.cfg. The parser
    // was made before it, so the directory is looked up at the call and not when the parser is
    // built.
    pc::host::ScratchContext elsewhere;
    EXPECT_EQ(parser.findModeConfig("S"), nullptr);
    EXPECT_EQ(parser.reports, (std::vector<Report>{{0, 0}}));
}

} // namespace
