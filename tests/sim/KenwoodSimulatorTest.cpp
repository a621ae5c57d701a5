/*
 * Types command text at simulated radios and checks both the exact text they answer and the dial
 * state they end in. The fixture constructor presets the two VFOs, so a test starts from known
 * frequencies and modes; send() then returns only what was answered to its own text, while the
 * radio keeps its state from one call to the next. The last test runs one table against three
 * models and picks the expected identity by type.
 */
#include "sim/KenwoodSimulator.h"
#include "sim/Ts2000Simulator.h"
#include "sim/Ts790Simulator.h"

#include "tests/sim/SimulatorFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sim::KenwoodSimulator;

class KenwoodSimulatorTest : public SimulatorFixture<KenwoodSimulator> {
protected:
    // The VFOs differ in frequency and in mode, so an answer tells which one it came from: MD2 is
    // A, MD1 is B.
    KenwoodSimulatorTest() {
        KenwoodSimulator::Dial dial;
        dial.a = {145900000, KenwoodSimulator::modeUsb};
        dial.b = {435100000, KenwoodSimulator::modeLsb};
        radio.setDial(dial);
    }
};

TEST_F(KenwoodSimulatorTest, TransmitAndReceiveCommandsKeyTheRadio) {
    send("TX;");
    EXPECT_TRUE(radio.dial().transmitting);
    // Offset 28 of the status record, counted from zero, is the transmit flag, checked here beside
    // the dial's own state.
    EXPECT_EQ(send("IF;").substr(28, 1), "1");
    send("RX;");
    EXPECT_FALSE(radio.dial().transmitting);
}

TEST_F(KenwoodSimulatorTest, AnswersQueriesAndTakesSettingsSilently) {
    struct Case {
        const char* command;
        const char* reply;
    };
    // The rows run in order on one radio and lean on each other: MD4 changes A, FR1 then makes B
    // the receive VFO, so the next MD; answers B's untouched MD1. A setting that is taken answers
    // nothing, a refused one answers ?; and a row moved elsewhere can change what later rows
    // should expect.
    const Case cases[] = {
        {"FA;", "FA00145900000;"},
        {"FB;", "FB00435100000;"},
        {"FA00145912340;", ""},
        {"FA;", "FA00145912340;"},
        {"MD;", "MD2;"},
        {"MD4;", ""},
        {"MD;", "MD4;"},
        {"FR1;", ""},
        {"FR;", "FR1;"},
        {"FT;", "FT1;"}, // the receive VFO transmits too
        {"MD;", "MD1;"},
        {"FT0;", ""},
        {"FR;", "FR1;"},
        {"FR0;", ""},
        {"FT;", "FT0;"},
        {"FT1;", ""},
        {"FT;", "FT1;"},
        {"FL;", "FL002002;"},
        {"FL009003;", ""},
        {"FL;", "FL009003;"},
        {"FL0090;", "?;"},
        {"FL00900x;", "?;"},
        {"TX;", ""},
        {"RX;", ""},
        {"TX1;", "?;"},
        {"FS0;", ""},
        {"FS;", "FS0;"},
        {" ;", "?;"},
        {"XX;", "?;"},
        {"FA123;", "?;"},
        {"FA0014590000x;", "?;"},
        {"MD8;", "?;"},
        {"FR2;", "?;"},
        {"UP3;", "?;"},
        {"IF1;", "?;"},
        {";", "?;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(send(c.command), c.reply);
    }
}

TEST_F(KenwoodSimulatorTest, StatusRecordHasItsFieldsInTheirColumns) {
    const std::string receiving = send("IF;");
    // Stops the test here on a wrong length, since the fixed columns read below could lie outside
    // a shorter record.
    ASSERT_EQ(receiving.size(), 38u);
    EXPECT_EQ(receiving.substr(0, 13), "IF00145900000");
    EXPECT_EQ(receiving[28], '0');
    EXPECT_EQ(receiving[29], '2');
    EXPECT_EQ(receiving[32], '0'); // no split
    EXPECT_EQ(receiving.back(), ';');

    // Keyed in split, the radio shows and reports the transmit VFO.
    send("FT1;");
    // Keyed from the panel, not by TX;, so the record has to follow the radio's state however it
    // was keyed.
    radio.key(true);
    const std::string transmitting = send("IF;");
    EXPECT_EQ(transmitting.substr(0, 13), "IF00435100000");
    EXPECT_EQ(transmitting[28], '1');
    EXPECT_EQ(transmitting[29], '1');
    EXPECT_EQ(transmitting[32], '1');
}

TEST_F(KenwoodSimulatorTest, StepsMoveTheReceiveVfoByTheModesStep) {
    // Three steps up and one down leave two up: 145900000 + 2 x 10 Hz = 145900020.
    send("UP;UP;DN;UP;");
    EXPECT_EQ(radio.dial().a.hz, 145900020u);
    // Mode 4 steps by 100 Hz, not 10: 145900020 - 100 = 145899920.
    send("MD4;DN;");
    EXPECT_EQ(radio.dial().a.hz, 145899920u);
    // FR1 hands the steps to B, whose own mode steps by 10 Hz; A must keep its 145899920.
    send("FR1;UP;");
    EXPECT_EQ(radio.dial().b.hz, 435100010u);
    EXPECT_EQ(radio.dial().a.hz, 145899920u);
}

TEST_F(KenwoodSimulatorTest, OperatorTurnsTheReceiveDial) {
    radio.turnDial(-1500);
    EXPECT_EQ(send("FA;"), "FA00145898500;");
}

TEST_F(KenwoodSimulatorTest, SilentRadioTakesNothingIn) {
    radio.setSilent(true);
    // The setting must be lost, not just left unanswered: the query after the silence still reads
    // the preset frequency.
    EXPECT_EQ(send("FA00100000000;FA;"), "");
    radio.setSilent(false);
    EXPECT_EQ(send("FA;"), "FA00145900000;");
}

TEST_F(KenwoodSimulatorTest, OverlongCommandIsDroppedWholeAndTheNextOneWorks) {
    // Far longer than a real command. It must earn a single ?; at its terminator, with no leftover
    // bytes spoiling the FA; that follows.
    const std::string garbage(200, 'F');
    EXPECT_EQ(send(garbage + ";FA;"), "?;FA00145900000;");
    EXPECT_EQ(radio.dial().a.hz, 145900000u);
}

TEST_F(KenwoodSimulatorTest, RecordsEachCommandWithoutItsTerminator) {
    send("FR0;FT1;IF;");
    EXPECT_EQ(radio.commands(), (std::vector<std::string>{"FR0", "FT1", "IF"}));
}

} // namespace

namespace {

// What control programs ask these radios first, answered by every model as the radios do.
template <typename Model> struct Identity;
// The primary template is only declared, so a model added to the type list without its own
// identity fails to compile.
template <> struct Identity<sim::KenwoodSimulator> {
    static constexpr const char* reply = "ID009;";
};
template <> struct Identity<sim::Ts790Simulator> { static constexpr const char* reply = "ID007;"; };
template <> struct Identity<sim::Ts2000Simulator> {
    static constexpr const char* reply = "ID019;";
};

template <typename Model> class KenwoodFamilyGreeting : public SimulatorFixture<Model> {};
using KenwoodModels =
    ::testing::Types<sim::KenwoodSimulator, sim::Ts790Simulator, sim::Ts2000Simulator>;
TYPED_TEST_SUITE(KenwoodFamilyGreeting, KenwoodModels);

TYPED_TEST(KenwoodFamilyGreeting, PowerIdentityAndAutoInformationAreAnswered) {
    struct Case {
        const char* command;
        const char* reply;
    };
    // Order matters here too: PS0 is taken silently, yet PS; still answers PS1, and AI; gives back
    // the last value taken, 2 and then 0.
    const Case cases[] = {
        {"PS;", "PS1;"}, {"PS1;", ""},    {"PS0;", ""},
        {"PS;", "PS1;"}, {"PS2;", "?;"},  {"ID;", Identity<TypeParam>::reply},
        {"ID1;", "?;"},  {"AI;", "AI0;"}, {"AI2;", ""},
        {"AI;", "AI2;"}, {"AI0;", ""},    {"AI;", "AI0;"},
        {"AI4;", "?;"},  {"AI12;", "?;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The fixture base depends on the template parameter, so send is found only through
        // this->.
        EXPECT_EQ(this->send(c.command), c.reply);
    }
}

} // namespace
