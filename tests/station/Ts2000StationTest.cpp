// A TS-2000 in satellite mode as the station's transceiver on an inverting linear transponder,
// driven by the tuner in virtual time: the dials follow Doppler, the uplink follows the
// operator's receive dial, and an offset dialled into the transmit VFO stays on every uplink;
// the same whether a poll takes one reply byte or every byte waiting (QVFAST=1); and the
// sections that quint import makes of the example transmitter list, selected as an operator would.
#include "TunerStation.h"

#include "cli/ImportCommand.h"
#include "config/SelectionEditor.h"
#include "pc/host/ScratchContext.h"
#include "sim/SerialConnection.h"
#include "sim/Ts2000Simulator.h"
#include "tsr/Resident.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using sim::KenwoodSimulator;
using sim::Ts2000Simulator;

constexpr double downlink = 435.64e6;
constexpr double translation = 581.605e6;

uint32_t nearest10(double hz) {
    return static_cast<uint32_t>((static_cast<int64_t>(hz) + 5) / 10 * 10);
}

class Ts2000StationTest : public TunerStation, public testing::WithParamInterface<uint16_t> {
protected:
    Ts2000StationTest() {
        resident::bytesPerPoll = GetParam();
        KenwoodSimulator::Dial dial;
        dial.a = {145900000, '2'};
        dial.b = {435800000, '2'};
        radio.setDial(dial);
    }
    // The driver's last bytes go to the radio here, before it and its line are gone.
    ~Ts2000StationTest() override { tuner.halt(); }

    static ModeConfig satelliteStation() {
        ModeConfig mode{};
        mode.mainPlanConfig = {planInvertingTransponder, downlink, translation, modeUsb, 0};
        mode.secondPlanConfig = {planInvertingTransponder, 0, translation, 0, 0};
        mode.rx.type = radioTs2000;
        mode.rx.xcvr = 1;
        mode.rx.port = 2;
        mode.rx.baud = 9600;
        return mode;
    }

    sim::SerialConnection* line = nullptr;
    Ts2000Simulator radio{[this](std::string_view reply) { line->line().send(reply); }};
    sim::SerialConnection connection{machine, 2, pc::LineSettings::of(9600, 0x07),
                                     [this](uint8_t b) { radio.receive(b); }};
};

TEST_P(Ts2000StationTest, DialsFollowDopplerTheReceiveDialAndTheTransmitOffset) {
    line = &connection;
    ASSERT_EQ(tuner.selectMode(satelliteStation()), 1);
    waitForTuner();
    ASSERT_TRUE(radio.satellite());
    // VFO B stood in the band of the downlink: it was moved away before VFO A went there.
    const auto& commands = radio.commands();
    const auto parked = std::find(commands.begin(), commands.end(), "FB00029500000");
    EXPECT_LT(parked, std::find(commands.begin(), commands.end(), "FA00435640000"));
    EXPECT_EQ(radio.dial().a.hz, 435640000u);
    EXPECT_EQ(radio.dial().b.hz, 145965000u);

    double satelliteDownlink = downlink;
    const auto expectDials = [&](double v, int32_t txOffset) {
        const double k = 1.0 - v;
        EXPECT_EQ(radio.dial().a.hz, nearest10(k * satelliteDownlink));
        EXPECT_EQ(radio.dial().b.hz, nearest10((translation - satelliteDownlink) / k) +
                                         static_cast<uint32_t>(txOffset));
    };
    for (const double v : {-1.8e-5, -1.2e-5, 0.0, 1.2e-5}) {
        SCOPED_TRACE(v);
        tune(v);
        expectDials(v, 0);
    }

    // The operator moves the receive dial: the next update leaves VFO A and moves the uplink.
    radio.turnDial(-2500);
    const uint32_t dialled = radio.dial().a.hz;
    tune(1.5e-5);
    satelliteDownlink = dialled / (1.0 - 1.5e-5);
    EXPECT_EQ(radio.dial().a.hz, dialled);
    EXPECT_EQ(radio.dial().b.hz, nearest10((translation - satelliteDownlink) / (1.0 - 1.5e-5)));
    tune(1.6e-5);
    expectDials(1.6e-5, 0);

    // The operator puts 700 Hz on the transmit VFO: it stays on top of every later uplink.
    radio.turnTransmitDial(700);
    tune(1.7e-5); // reads VFO B back
    for (const double v : {1.8e-5, 1.85e-5}) {
        SCOPED_TRACE(v);
        tune(v);
        expectDials(v, 700);
    }
}

std::string exampleFile(const std::string& name) {
    std::ifstream in(std::string(QUINT_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_P(Ts2000StationTest, ImportedSectionsTuneAsTheTransponderAndTheRepeaterDo) {
    line = &connection;
    pc::host::ScratchContext station;
    station.writeFile("satnogs-transmitters.json", exampleFile("satnogs-transmitters.json"));
    station.writeFile("amateur.tle", exampleFile("amateur.tle"));
    const char* import[] = {"quint", "import", "satnogs-transmitters.json", "--elements",
                            "amateur.tle"};
    ASSERT_EQ(importCommand(5, import), 0);
    // The station's radio as a default above the imported sections, as the operator appends them.
    station.writeFile("quint.cfg", "comport 2 9600 0 0\nxcvr ts2000 2\n" + station.takeOutput());
    const auto select = [&](const char* satellite, const char* mode) {
        tuner.halt();
        SelectionEditor editor;
        ASSERT_EQ(editor.setSelection(satellite, mode), 1);
        ASSERT_EQ(tuner.selectSatellite(satellite), 1);
        waitForTuner();
    };

    // RS-44's inverting passband 435.610-435.670 MHz down, 145.935-145.995 MHz up.
    select("RS-44", "LIN");
    tune(0.0);
    EXPECT_EQ(radio.dial().a.hz, 435640000u);
    EXPECT_EQ(radio.dial().b.hz, 145965000u);
    radio.turnDial(5000);
    tune(0.0);
    EXPECT_EQ(radio.dial().a.hz, 435645000u);
    EXPECT_EQ(radio.dial().b.hz, 145960000u);

    // SO-50's repeater, the first of its sections: the uplink stays where it is whatever the dial.
    select("SO-50", "");
    tune(0.0);
    EXPECT_EQ(radio.dial().a.hz, 436795000u);
    EXPECT_EQ(radio.dial().b.hz, 145850000u);
    tune(1e-5);
    EXPECT_EQ(radio.dial().a.hz, nearest10(436.795e6 * (1 - 1e-5)));
    EXPECT_EQ(radio.dial().b.hz, nearest10(145.85e6 / (1 - 1e-5)));
    radio.turnDial(5000);
    tune(1e-5);
    EXPECT_EQ(radio.dial().b.hz, nearest10(145.85e6 / (1 - 1e-5)));
}

INSTANTIATE_TEST_SUITE_P(BytesPerPoll, Ts2000StationTest,
                         testing::Values(uint16_t{1}, resident::everyByteWaiting));

} // namespace
