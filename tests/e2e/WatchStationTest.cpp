// quint watch on a station against quintsim: a TS-2000 on a pseudo-terminal as COM1 in
// satellite mode, taken through a selection, velocities, a silent radio and a halt, with the
// station printed once as text and as JSON at each step.
#include "SimulatedRadio.h"

#include "cli/JsonReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace e2e;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::MatchesRegex;

// Takes one loaded tuner through a pass and asks quint watch for the station after each step, as
// text and as JSON. Commands go through quint, while the simulator's controls unplug and replug
// the radio. The radio's state follows a command with a delay, so the text is polled for a telling
// phrase before the details and the JSON are checked. The steps build on each other and must keep
// their order.
constexpr const char* station = "satellite FO-29 JA\n"
                                "transponder 581.800 invert\n"
                                "downlink 145.900 usb\n"
                                "xcvr ts2000 1\n";

class WatchStation : public SimulatedRadioStation {
protected:
    // Both are set here because the base's SetUp reads them to write the configuration and start
    // the simulator.
    WatchStation() {
        model = "ts2000";
        config = station;
    }
    std::string watchText() { return quint("watch --once"); }
    JsonValue watchJson() {
        const std::string text = quint("watch --json");
        JsonValue root;
        std::string error;
        EXPECT_TRUE(JsonReader(text).read(root, error)) << error << "\n" << text;
        return root;
    }
    // The text once it shows `part`, or as it was when the wait gave up: a bound a loaded host
    // stays well within (a line that comes back is looked for once a second).
    std::string watchShows(const std::string& part) {
        std::string text;
        eventually(
            [&] {
                text = watchText();
                return text.find(part) != std::string::npos;
            },
            std::chrono::seconds(30));
        return text;
    }
    // The result refers into `root`, which must outlive it; at(0) throws when no radio is listed.
    static const JsonValue& rx(const JsonValue& root) { return root.member("radios")->items.at(0); }
};

TEST_F(WatchStation, ShowsTheStationThroughAPass) {
    EXPECT_EQ(watchText(), "Quintrel TSR is not loaded\n");
    EXPECT_EQ(watchJson().member("error")->text, "not loaded");

    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    EXPECT_EQ(watchText(), "Nothing selected: tuning off\n");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    std::string text = watchShows("waiting for a velocity");
    // The uplink is the translation less the downlink, 581.8 - 145.9 = 435.9 MHz, and the
    // inverting transponder turns USB down into LSB up.
    EXPECT_THAT(text, HasSubstr("Satellite FO-29, mode JA: tuning on, waiting for a velocity\n"
                                "Velocity: none yet\n"
                                "Downlink 145.90000 MHz USB  Doppler +0 Hz\n"
                                "Uplink   435.90000 MHz LSB  Doppler +0 Hz\n"
                                "rx  TS-2000     COM1  sent 145.90000 MHz USB   answering\n"
                                "rx2 none\n"
                                "tx  TS-2000     COM1  sent 435.90000 MHz LSB   answering  (the "
                                "rx radio)\n"));
    JsonValue json = watchJson();
    EXPECT_EQ(json.member("tuning")->text, "waiting");
    EXPECT_EQ(json.member("mode")->text, "JA");
    EXPECT_EQ(json.member("velocity")->type, JsonValue::Type::null);
    EXPECT_EQ(rx(json).member("port")->text, "COM1");
    EXPECT_TRUE(rx(json).member("answering")->boolean);

    tune(1e-5);
    text = watchShows("read as sent");
    EXPECT_THAT(text, HasSubstr("Velocity +1.000000e-05 since "));
    // The downlink is multiplied by 1 - v and the uplink divided by it. For v = 1e-5 that gives
    // -1459 Hz on 145.9 MHz, so 145898541 Hz is sent, and about +4359.04 Hz on 435.9 MHz.
    EXPECT_THAT(text, HasSubstr("Downlink 145.90000 MHz USB  Doppler -1459 Hz\n"));
    EXPECT_THAT(text, HasSubstr("Uplink   435.90000 MHz LSB  Doppler +4359 Hz\n"));
    EXPECT_THAT(text, HasSubstr("rx  TS-2000     COM1  sent 145.89854 MHz USB   read as sent USB   "
                                "answering\n"));
    EXPECT_THAT(text, HasSubstr("tx  TS-2000     COM1  sent 435.90436 MHz LSB"));
    json = watchJson();
    EXPECT_DOUBLE_EQ(std::stod(json.member("velocity")->text), 1e-5);
    EXPECT_NEAR(std::stod(rx(json).member("commandedHz")->text), 145898541.0, 0.01);
    EXPECT_DOUBLE_EQ(std::stod(rx(json).member("readbackHz")->text), 145.9e6);
    EXPECT_NEAR(std::stod(json.member("uplink")->member("dopplerHz")->text), 4359.04, 0.01);

    radio->control("unplug");
    // The velocity must be accepted although the radio is unplugged: tune() expects status 0.
    tune(-5e-6);
    text = watchShows("SILENT since ");
    EXPECT_THAT(text, ContainsRegex("rx  TS-2000     COM1  sent [^\n]*  SILENT since "
                                    "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\n"));
    EXPECT_THAT(text, HasSubstr("Events:\n  ts2000 on COM1 "));
    json = watchJson();
    EXPECT_FALSE(rx(json).member("answering")->boolean);
    EXPECT_EQ(rx(json).member("silentSince")->type, JsonValue::Type::string);
    EXPECT_EQ(quint("check"), "Tuning enabled\n");
    // `errors` holds only the last command's messages, so it is read right after check.
    // MatchesRegex covers the whole text: one warning and nothing else.
    EXPECT_THAT(errors, MatchesRegex("quint: rx TS-2000 on COM1 silent since [0-9:]{8}\n"));

    radio->control("plug");
    // The downlink is USB, so LSB directly before "answering" can only be the tx line; once it is
    // back, no line may still say SILENT.
    text = watchShows("LSB   answering");
    EXPECT_THAT(text, testing::Not(HasSubstr("SILENT")));
    EXPECT_EQ(quint("check"), "Tuning enabled\n");
    EXPECT_EQ(errors, "");

    ASSERT_EQ(quint("halt"), "Tuning halted\n");
    // The tuner is still loaded after a halt, so this is not the "not loaded" answer; StartsWith
    // leaves room for lines after the first.
    EXPECT_THAT(watchText(), testing::StartsWith("Nothing selected: tuning off\n"));
    EXPECT_EQ(watchJson().member("tuning")->text, "off");
}

TEST_F(WatchStation, WatchWithoutATerminalOrWithAWrongOptionSaysSo) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    // The shell takes the redirection out of the arguments, so quint sees plain "watch" with a
    // standard input that is no terminal.
    EXPECT_EQ(quint("watch </dev/null", 1), "");
    EXPECT_THAT(errors, HasSubstr("quint: watch needs a terminal"));
    EXPECT_EQ(quint("watch --loud", 1), "");
    EXPECT_EQ(errors, "quint: watch takes --once and --json, not --loud\n");
}

} // namespace
