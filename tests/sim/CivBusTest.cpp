// The simulated CI-V bus and its radios on the bench: the echo, frames routed by address,
// answers and refusals, the band exchange, and quintsim's list of radios.
#include "sim/CivBus.h"
#include "sim/Ic821Simulator.h"
#include "sim/IcomBus.h"
#include "sim/IcomSimulator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sim::CivBus;
using sim::Ic821Simulator;
using sim::IcomSimulator;

// Builds FE FE, the radio's address, E0 for the computer, the command, the data and FD:
// frame(0x58, 0x03) is FE FE 58 E0 03 FD. Data holding a zero byte must come as a string with an
// explicit length, since a plain literal would end at the zero.
std::string frame(uint8_t to, uint8_t command, const std::string& data = {}) {
    return std::string{'\xFE', '\xFE', static_cast<char>(to), '\xE0', static_cast<char>(command)} +
           data + '\xFD';
}

// The same layout with the addresses swapped. FB in the command's place accepts and FA refuses,
// both without data.
std::string reply(uint8_t from, uint8_t command, const std::string& data = {}) {
    return std::string{'\xFE', '\xFE', '\xE0', static_cast<char>(from),
                       static_cast<char>(command)} +
           data + '\xFD';
}

class CivBusTest : public testing::Test {
protected:
    // The frame sent and all that came back on the line: its echo, then the answers.
    std::string send(const std::string& bytes) {
        // Dropped first, so that the result holds nothing from earlier frames, dial turns or
        // collisions.
        line.clear();
        for (const char c : bytes) {
            bus.receive(static_cast<uint8_t>(c));
        }
        return line;
    }

    // The order of these members matters: the bus appends to the line and the radios hold on to
    // the bus, so each is built after what it uses and destroyed before it.
    std::string line;
    CivBus bus{[this](std::string_view bytes) { line += bytes; }};
    Ic821Simulator ic910{bus, 0x60};
    IcomSimulator icom{bus, 0x58};
};

TEST_F(CivBusTest, EachRadioAnswersItsOwnFramesAfterTheEcho) {
    icom.tuning() = {145900000, IcomSimulator::modeUsb};
    // Ten digits in pairs, lowest pair first: 0145900000 splits into 01 45 90 00 00 and is sent as
    // 00 00 90 45 01.
    const std::string bcd = IcomSimulator::bcdOf(145900000);
    EXPECT_EQ(bcd, std::string("\x00\x00\x90\x45\x01", 5));
    struct Case {
        const char* what;
        std::string sent;
        std::string answer;
    };
    // The cases share the radios, so their order counts: "mode" still reads USB because "set mode"
    // comes after it. In "not BCD" the low half of 0A is no decimal digit. A frame to 70 finds no
    // radio and brings back just the echo.
    const Case cases[] = {
        {"frequency", frame(0x58, 0x03), reply(0x58, 0x03, bcd)},
        {"mode", frame(0x58, 0x04), reply(0x58, 0x04, "\x01\x01")},
        {"set mode", frame(0x58, 0x06, "\x05"), reply(0x58, 0xFB)},
        {"unknown mode", frame(0x58, 0x06, "\x07"), reply(0x58, 0xFA)},
        {"not BCD", frame(0x58, 0x05, std::string("\x0A\x00\x90\x45\x01", 5)), reply(0x58, 0xFA)},
        {"unknown command", frame(0x58, 0x19), reply(0x58, 0xFA)},
        {"nobody there", frame(0x70, 0x03), ""},
        {"another radio", frame(0x60, 0x07, "\xD1"), reply(0x60, 0xFB)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(c.sent), c.sent + c.answer);
    }
    // Mode 05 was accepted and the refused 07 after it changed nothing.
    EXPECT_EQ(icom.tuning().mode, IcomSimulator::modeFm);
    EXPECT_TRUE(ic910.subSelected());
}

TEST_F(CivBusTest, BandRefusesAFrequencyOutsideItsAmateurBandUntilExchanged) {
    ic910.mainBand() = {145900000, IcomSimulator::modeUsb};
    ic910.subBand() = {435900000, IcomSimulator::modeLsb};
    // Setting works on the main band, which holds 2 m at first, so 435.85 MHz is refused. B0
    // exchanges the bands with their frequencies and modes, and then the very same frame is
    // accepted.
    const std::string to435 = frame(0x60, 0x05, IcomSimulator::bcdOf(435850000));
    EXPECT_EQ(send(to435), to435 + reply(0x60, 0xFA));
    send(frame(0x60, 0x07, "\xB0"));
    EXPECT_EQ(ic910.mainBand().hz, 435900000u);
    EXPECT_EQ(ic910.subBand().mode, IcomSimulator::modeUsb);
    EXPECT_EQ(send(to435), to435 + reply(0x60, 0xFB));
    EXPECT_EQ(ic910.mainBand().hz, 435850000u);
}

// Each band's place works on VFO A or B; an exchange moves the bands, not the choice.
TEST_F(CivBusTest, BandsWorkOnVfoAOrBAndSwitchesReadBack) {
    const std::string to1458 = frame(0x60, 0x05, IcomSimulator::bcdOf(145800000));
    struct Case {
        const char* what;
        std::string sent;
        std::string answer;
    };
    // Each case builds on the ones before it. For 0F no data reads the switch and one byte sets
    // it; 1A and 1C take a byte naming the setting first, then the value, if any. That is why a
    // zero value is spelled std::string(1, '\x00'): as a plain literal it would vanish and turn
    // the frame into another one.
    const Case cases[] = {
        {"vfo b", frame(0x60, 0x07, std::string(1, '\x01')), reply(0x60, 0xFB)},
        {"its frequency", to1458, reply(0x60, 0xFB)},
        {"vfo a", frame(0x60, 0x07, std::string(1, '\x00')), reply(0x60, 0xFB)},
        {"a kept its own", frame(0x60, 0x03), reply(0x60, 0x03, IcomSimulator::bcdOf(145900000))},
        {"no such vfo", frame(0x60, 0x07, "\x02"), reply(0x60, 0xFA)},
        {"split off", frame(0x60, 0x0F), reply(0x60, 0x0F, std::string(1, '\x00'))},
        {"split on", frame(0x60, 0x0F, "\x01"), reply(0x60, 0xFB)},
        {"split read", frame(0x60, 0x0F), reply(0x60, 0x0F, "\x01")},
        {"split what", frame(0x60, 0x0F, "\x10"), reply(0x60, 0xFA)},
        {"satellite read", frame(0x60, 0x1A, "\x07"),
         reply(0x60, 0x1A, std::string("\x07\x00", 2))},
        {"satellite on", frame(0x60, 0x1A, "\x07\x01"), reply(0x60, 0xFB)},
        {"satellite on read", frame(0x60, 0x1A, "\x07"), reply(0x60, 0x1A, "\x07\x01")},
        {"another setting", frame(0x60, 0x1A, "\x05"), reply(0x60, 0xFA)},
        {"transmit", frame(0x60, 0x1C, std::string("\x00\x01", 2)), reply(0x60, 0xFB)},
        {"transmit read", frame(0x60, 0x1C, std::string(1, '\x00')),
         reply(0x60, 0x1C, std::string("\x00\x01", 2))},
        {"too much", frame(0x60, 0x1C, std::string("\x00\x01\x01", 3)), reply(0x60, 0xFA)},
        {"not on the plain radio", frame(0x58, 0x0F), reply(0x58, 0xFA)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(c.sent), c.sent + c.answer);
    }
    EXPECT_TRUE(ic910.satellite());
    EXPECT_TRUE(ic910.splitOn());
    EXPECT_TRUE(ic910.transmitting());

    // The table left VFO A chosen, so B is chosen again before the exchanges. The first brings up
    // the 70 cm band, still on its starting 435.9 MHz; the second brings back the 2 m band with
    // the 145.8 MHz stored in its B by "its frequency".
    send(frame(0x60, 0x07, std::string(1, '\x01')));
    send(frame(0x60, 0x07, "\xB0"));
    EXPECT_EQ(ic910.mainBand().hz, 435900000u);
    send(frame(0x60, 0x07, "\xB0"));
    EXPECT_EQ(ic910.mainBand().hz, 145800000u); // VFO B of the 2 m band, still chosen
}

// The choice of A or B belongs to the place, main or sub. D1 selects the sub band, where B gets
// 435.8 MHz and A is chosen again; D0 goes back to the main band, where B is chosen. After the
// exchange the 70 cm band sits in the main place and so works on B. Had the choice moved with the
// band, it would show A.
TEST_F(CivBusTest, ExchangedBandsTakeTheVfoChoiceOfTheirNewPlace) {
    for (const std::string& bytes :
         {frame(0x60, 0x07, "\xD1"), frame(0x60, 0x07, std::string(1, '\x01')),
          frame(0x60, 0x05, IcomSimulator::bcdOf(435800000)),
          frame(0x60, 0x07, std::string(1, '\x00')), frame(0x60, 0x07, "\xD0"),
          frame(0x60, 0x07, std::string(1, '\x01')), frame(0x60, 0x07, "\xB0")}) {
        send(bytes);
    }
    EXPECT_EQ(ic910.mainBand().hz, 435800000u); // the 70 cm band's VFO B
    EXPECT_EQ(ic910.subBand().hz, 145900000u);
    // Finds a band by the amateur band the frequency lies in, not by its place: 437.8 MHz leads to
    // the 70 cm band, now main, and 145.99 MHz to the 2 m band, now sub.
    EXPECT_EQ(ic910.bandOn(437800000).hz, 435800000u);
    EXPECT_EQ(ic910.bandOn(145990000).hz, 145900000u);
}

TEST_F(CivBusTest, SilenceTransceiveAndCollisions) {
    icom.setSilent(true);
    // The echo comes from the bus itself, so a silent radio does not stop it.
    EXPECT_EQ(send(frame(0x58, 0x03)), frame(0x58, 0x03)); // the echo only
    icom.setSilent(false);
    icom.setTransceive(true);
    line.clear();
    icom.turnDial(100);
    // A dial turn is announced unasked, to address 00 with command 00, and without an echo since
    // the computer sent nothing. This radio starts at 0 Hz, so the turn of 100 gives the frequency
    // 100 Hz, sent as 00 01 00 00 00.
    EXPECT_EQ(line, std::string("\xFE\xFE\x00\x58\x00", 5) + IcomSimulator::bcdOf(100) + '\xFD');
    // A collision in the middle of a frame: the radio never hears it.
    send(frame(0x58, 0x06, "\x05").substr(0, 4));
    bus.collide();
    EXPECT_EQ(line.back(), '\xFC');
    // The rest of the cut frame is echoed, but with its header lost in the collision no radio
    // answers FB.
    EXPECT_EQ(send("\x06\x05\xFD"), "\x06\x05\xFD");
}

TEST(IcomBusList, RadiosByModelAndAddress) {
    const auto nothing = [](std::string_view) {};
    // Addresses are hexadecimal, and a model without one gets its own default: 4C for ic821.
    const auto bus = sim::IcomBus::make("ic910@60,icom@58,ic821", nothing);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->view(), "60 main 145.900000 USB sub 435.900000 USB | 58 145.900000 USB | "
                           "4C main 145.900000 USB sub 435.900000 USB");
    EXPECT_TRUE(bus->control("@58 dial -500"));
    // Without an address the command goes to the first radio here; the sub band of the one at 4C
    // stays where it was.
    EXPECT_TRUE(bus->control("subdial 100"));
    EXPECT_EQ(bus->view(), "60 main 145.900000 USB sub 435.900100 USB | 58 145.899500 USB | "
                           "4C main 145.900000 USB sub 435.900000 USB");
    EXPECT_FALSE(bus->control("@59 dial 1"));
    EXPECT_FALSE(bus->control("key on"));
    // Refused lists: an empty one, a model that is not on this bus, an address that is not
    // hexadecimal, one too large for a byte (0x100), and two radios at one address. In the last
    // list the clash comes from the default 60 of ic910.
    for (const char* list : {"", "ft847", "ic910@zz", "ic910@100", "icom,icom", "icom@60,ic910"}) {
        EXPECT_EQ(sim::IcomBus::make(list, nothing), nullptr) << list;
    }
}

// Noise goes to the computer at once, and for as long as it takes on the line at the baud given
// nothing crosses the bus: no echo, no frame to a radio, no answer.
TEST(IcomBusList, NoiseJamsTheBusForItsTimeOnTheLine) {
    std::string received;
    const auto bus =
        sim::IcomBus::make("icom@58", [&](std::string_view bytes) { received.append(bytes); });
    ASSERT_NE(bus, nullptr);
    pc::Time now = 0;
    bus->setClock([&] { return now; });
    ASSERT_TRUE(bus->control("noise 100 9600"));
    EXPECT_EQ(received.size(), 100u);
    const std::string query("\xFE\xFE\x58\xE0\x03\xFD", 6);
    // Clears first, so that neither the noise nor an earlier answer is counted as the reply.
    const auto ask = [&] {
        received.clear();
        for (const char c : query) {
            bus->receive(static_cast<uint8_t>(c));
        }
        return received;
    };
    // The jam lasts the time of 100 characters at 9600 baud. One tick before its end the query is
    // lost entirely; at exactly its end the bus works again.
    const pc::Time length = 100 * pc::LineSettings::of(9600, 0x07).characterTime();
    now = length - 1;
    EXPECT_EQ(ask(), "");
    now = length;
    EXPECT_EQ(ask().substr(0, query.size()), query); // the echo, then the answer
    EXPECT_GT(received.size(), query.size());
}

} // namespace
