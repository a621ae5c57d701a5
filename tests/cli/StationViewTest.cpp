// The station as quint watch shows it: the operator's text and the JSON object, made from status
// records by hand.
#include "cli/StationView.h"

#include "cli/JsonReader.h"
#include "config/ConfigText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using testing::HasSubstr;
using testing::Not;

// 1970-01-12 13:46:40 UTC; the record is taken at tick 1000.
constexpr std::time_t takenAt = 1000000;
// This tick and takenAt are the same moment, so a tick turns into a time of day by its distance
// from here: tick 818 is ten seconds before 13:46:40 and is shown as 13:46:30.
constexpr uint32_t nowTick = 1000;
// 182 ticks are ten seconds.
constexpr uint32_t tenSecondsAgo = nowTick - 182;

class StationViewTest : public testing::Test {
protected:
    // Times are shown in local time, so the zone is fixed to make the expected texts hold
    // everywhere. tzset makes the C library read TZ again after the change.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }

    // AO-07 in mode B on an FT-847 receiving through a converter and an FT-817 sending, 10 s
    // after a velocity of 1e-5, with the operator's retune read back.
    static api::StationStatus pass() {
        // Everything not set below stays zero: the rx2 radio keeps type 0 and is shown as none,
        // and there are no events.
        api::StationStatus s{};
        s.size = sizeof s;
        s.version = api::stationStatusVersion;
        s.state = 1;
        s.flags = api::velocityGiven;
        s.tick = nowTick;
        s.velocityTick = tenSecondsAgo;
        s.velocity = 1e-5;
        s.factor = 1 - 1e-5;
        // The dial read back, 145899000, is 459 Hz above the one sent, 145898541. Divided by the
        // factor 0.99999 this puts the downlink 459.005 Hz above the selected 145.9 MHz. The
        // uplink is lower by the same amount, as through an inverting transponder, so the two
        // still add up to 581.8 MHz.
        s.downlink = 145900459.005;
        s.uplink = 435899540.995;
        s.selectedDownlink = 145.9e6;
        // Minus the downlink times the velocity: 145900459.005 times 1e-5 is 1459.0046.
        s.downlinkDoppler = -1459.0046;
        s.uplinkDoppler = 4359.04;
        s.downlinkMode = 2;
        s.uplinkMode = 1;
        // The limit is one less than the size of the field, which leaves room for the closing null
        // of a name that is cut.
        config::copyCut(s.satellite, "AO-07", api::statusNameSize - 1);
        config::copyCut(s.modeName, "B", api::statusModeNameSize - 1);
        api::RadioStatus& rx = s.radios[api::roleRx];
        rx.type = 4;
        rx.port = 2;
        // Able to answer and not silent is what the text shows as answering; the transmitter below
        // has both canAnswer and isSilent and is shown as silent.
        rx.flags = api::rxCommanded | api::readBack | api::retunedByHand | api::canAnswer;
        rx.rxDial = 145898541.0;
        rx.rxMode = 2;
        rx.readbackDial = 145899000.0;
        rx.readbackMode = 3;
        rx.receiveOffset = -116e6;
        api::RadioStatus& tx = s.radios[api::roleTx];
        tx.type = 6;
        tx.port = 3;
        tx.flags = api::txCommanded | api::canAnswer | api::isSilent;
        tx.silentSince = tenSecondsAgo;
        tx.txDial = 435904359.04;
        tx.txMode = 1;
        return s;
    }
};

TEST_F(StationViewTest, TextShowsThePassForTheOperator) {
    api::StationStatus s = pass();
    config::copyCut(s.events[0], "ft817 on COM3 not answering since tick 818", 95);
    // The count says how many event entries are filled. pass() leaves it at 0, so it has to be set
    // along with the text.
    s.eventCount = 1;
    // Frequencies are rounded for display, so 145900459.005 Hz reads 145.90046 MHz, and Doppler
    // shifts to whole hertz. The FT-817 line has four decimals where the FT-847 lines have five.
    EXPECT_EQ(stationText(s, takenAt),
              "Satellite AO-07, mode B: tuning on, waiting for a velocity\n"
              "Velocity +1.000000e-05 since 13:46:30\n"
              "Downlink 145.90046 MHz USB  Doppler -1459 Hz\n"
              "Uplink   435.89954 MHz LSB  Doppler +4359 Hz\n"
              "Retuned by hand +459 Hz from the selected downlink\n"
              "rx  FT-847      COM2  sent 145.89854 MHz USB   read 145.89900 MHz CW   (retuned "
              "by hand)  answering  converter -116.000000 MHz\n"
              "rx2 none\n"
              "tx  FT-817      COM3  sent 435.9044 MHz LSB   SILENT since 13:46:30\n"
              "Events:\n"
              "  ft817 on COM3 not answering since tick 818\n");
}

// What differs from one station to the next: a radio that cannot answer, a transceiver, the
// microphone buttons on a printer port, a selection not yet tuned.
TEST_F(StationViewTest, TextLinesFollowWhatEachRadioIs) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*change)(api::StationStatus&);
        const char* shown;
        const char* notShown;
    };
    // The flags decide what is said, not the numbers. With retunedByHand cleared the line says
    // read as sent, although the dial read back still differs by 459 Hz. With sharesReceiver set
    // the transmitter is shown as the rx radio instead of a radio of its own.
    const Case cases[] = {
        {"a radio that never answers is neither answering nor silent",
         [](api::StationStatus& s) { s.radios[api::roleRx].flags &= ~api::canAnswer; },
         "(retuned by hand)  converter", "(retuned by hand)  answering"},
        {"the transmitter is the receiver's radio",
         [](api::StationStatus& s) { s.radios[api::roleTx].flags |= api::sharesReceiver; },
         "(the rx radio)", "\nrx2 FT"},
        {"microphone buttons on a printer port",
         [](api::StationStatus& s) {
             // The values go by position, so this entry depends on the order of the members of
             // RadioStatus.
             s.radios[api::roleRx2] = {0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0};
         },
         "rx2 mic buttons LPT1  sent nothing yet", "rx2 none"},
        {"no velocity yet, nor a retune",
         [](api::StationStatus& s) {
             // Clearing the flags takes the velocity away. The station's Retuned line depends on
             // the distance between the two downlinks, so they are made equal as well. The rx line
             // still says retuned, in small letters, which the check does not match.
             s.flags = 0;
             s.downlink = s.selectedDownlink;
         },
         "Velocity: none yet\n", "Retuned"},
        {"a read-back that found the dial as sent",
         [](api::StationStatus& s) { s.radios[api::roleRx].flags &= ~api::retunedByHand; },
         "sent 145.89854 MHz USB   read as sent CW    answering", "145.89900"},
        {"a sequence running", [](api::StationStatus& s) { s.state = 2; },
         "tuning on, updating the radios", "waiting"},
    };
    for (const Case& c : cases) {
        // Each case changes a new copy, so no change reaches the next case.
        api::StationStatus s = pass();
        c.change(s);
        const std::string text = stationText(s, takenAt);
        EXPECT_THAT(text, HasSubstr(c.shown)) << c.what;
        EXPECT_THAT(text, Not(HasSubstr(c.notShown))) << c.what;
    }
}

TEST_F(StationViewTest, NothingSelectedSaysSoWithTheEvents) {
    // With state 0 the text and the JSON object leave out satellite, frequencies and radios and
    // keep the events, which here hold the reason why nothing is selected.
    api::StationStatus s{};
    s.size = sizeof s;
    config::copyCut(s.events[0], "select XO-99: no section for it in quint.cfg", 95);
    s.eventCount = 1;
    EXPECT_EQ(stationText(s, takenAt), "Nothing selected: tuning off\n"
                                       "Events:\n"
                                       "  select XO-99: no section for it in quint.cfg\n");
    EXPECT_EQ(stationJson(s, takenAt), "{\"tuning\":\"off\",\"events\":[\"select XO-99: no "
                                       "section for it in quint.cfg\"]}\n");
    EXPECT_EQ(silentRadioLines(s, takenAt), "");
}

TEST_F(StationViewTest, JsonCarriesTheSameAsOneObject) {
    api::StationStatus s = pass();
    // The quote, the backslash and the tab all have to be escaped in JSON. The last check of this
    // test reads the event back and expects it unchanged.
    config::copyCut(s.events[0], "a \"quoted\" \\ line\t", 95);
    s.eventCount = 1;
    const std::string json = stationJson(s, takenAt);
    ASSERT_TRUE(json.ends_with("}\n"));
    JsonValue root;
    std::string error;
    ASSERT_TRUE(JsonReader(json).read(root, error)) << error << "\n" << json;
    EXPECT_EQ(root.member("tuning")->text, "waiting");
    EXPECT_EQ(root.member("satellite")->text, "AO-07");
    EXPECT_EQ(root.member("velocitySince")->text, "13:46:30");
    // JsonValue keeps a number as its text, so it is converted here before it is compared.
    EXPECT_DOUBLE_EQ(std::stod(root.member("velocity")->text), 1e-5);
    EXPECT_DOUBLE_EQ(std::stod(root.member("downlink")->member("dopplerHz")->text), -1459.0046);
    EXPECT_EQ(root.member("uplink")->member("mode")->text, "LSB");
    const JsonValue& radios = *root.member("radios");
    // The array holds all three places, in the order rx, rx2, tx, even when one is empty. The test
    // stops on another count because it indexes the items next.
    ASSERT_EQ(radios.items.size(), 3u);
    const JsonValue& rx = radios.items[0];
    EXPECT_EQ(rx.member("model")->text, "FT-847");
    EXPECT_DOUBLE_EQ(std::stod(rx.member("commandedHz")->text), 145898541.0);
    EXPECT_DOUBLE_EQ(std::stod(rx.member("readbackHz")->text), 145899000.0);
    EXPECT_TRUE(rx.member("retunedByHand")->boolean);
    EXPECT_TRUE(rx.member("answering")->boolean);
    // What does not apply is present as a JSON null and not left out, so a reader can count on the
    // member being there.
    EXPECT_EQ(rx.member("silentSince")->type, JsonValue::Type::null);
    EXPECT_EQ(radios.items[1].member("model")->type, JsonValue::Type::null);
    const JsonValue& tx = radios.items[2];
    EXPECT_FALSE(tx.member("answering")->boolean);
    EXPECT_EQ(tx.member("silentSince")->text, "13:46:30");
    EXPECT_EQ(tx.member("readbackHz")->type, JsonValue::Type::null);
    EXPECT_EQ(root.member("events")->items.at(0).text, "a \"quoted\" \\ line\t");
}

TEST_F(StationViewTest, SilentRadiosAreNamedOncePerRadio) {
    api::StationStatus s = pass();
    EXPECT_EQ(silentRadioLines(s, takenAt), "quint: tx FT-817 on COM3 silent since 13:46:30\n");
    // A transceiver is one radio: its receiver's line names it.
    s.radios[api::roleTx].flags |= api::sharesReceiver;
    // The transmitter keeps its own isSilent flag, so it is sharesReceiver alone that removes its
    // line. Being silent since tick 1000, the tick of the record itself, gives 13:46:40.
    s.radios[api::roleRx].flags |= api::isSilent;
    s.radios[api::roleRx].silentSince = nowTick;
    EXPECT_EQ(silentRadioLines(s, takenAt), "quint: rx FT-847 on COM2 silent since 13:46:40\n");
}

} // namespace
