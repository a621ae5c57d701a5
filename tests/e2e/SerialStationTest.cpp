// The resident tuner driving a simulated Kenwood transceiver on a pseudo-terminal: quintsim puts
// the radio on the terminal, quinttsr opens it as COM1, and quint selects and tunes. The radio's
// dial must show the Doppler-corrected frequencies at the driver's 20 Hz resolution.
#include "SimulatedRadio.h"

#include "orbit/SatelliteSky.h"
#include "orbit/UtcTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e;

// Inverting transponder, 2 m down and 70 cm up, on one transceiver.
constexpr double translation = 581.8e6;
constexpr double downlink = 145.9e6;
constexpr const char* station = "satellite FO-29\n"
                                "transponder 581.800 invert\n"
                                "downlink 145.900 usb\n"
                                "xcvr kenwood 1\n";

// The driver's rounding: truncated to whole hertz, then to the nearest 20 Hz.
int64_t onDial(double hz) {
    const auto h = static_cast<int32_t>(hz);
    return static_cast<int64_t>((h + 10) / 20) * 20;
}

class SerialStation : public SimulatedRadioStation {
protected:
    SerialStation() {
        model = "kenwood";
        config = station;
    }
    // The dial once it shows `want`, or what it showed when the wait gave up.
    Dial dialBecomes(const Dial& want, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        eventually([&] { return radio->dial() == want; }, limit);
        return radio->dial();
    }
    // Velocity v, given again each second (a busy tuner drops it) until the dial shows `want`.
    Dial tunedTo(double v, const Dial& want, int seconds = 15) {
        for (int s = 0; s < seconds && radio->dial() != want; ++s) {
            tune(v);
            eventually([&] { return radio->dial() == want; }, std::chrono::seconds(1));
        }
        return radio->dial();
    }
    // The last display line: the radio as it is now.
    std::string panel() {
        const std::string& text = radio->shown();
        const std::size_t end = text.rfind('\n');
        const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
        return text.substr(start == std::string::npos ? 0 : start + 1, end - start - 1);
    }

    // The selection tunes both ends without Doppler; a velocity is taken once that is done.
    const Dial tunedAtSelection{onDial(downlink), onDial(translation - downlink)};
};

// The same satellite worked with a TS-2000 in satellite mode: VFO A receives, VFO B transmits,
// both to the nearest 10 Hz.
class SatelliteModeStation : public SerialStation {
protected:
    SatelliteModeStation() {
        model = "ts2000";
        config = "satellite FO-29\n"
                 "transponder 581.800 invert\n"
                 "downlink 145.900 usb\n"
                 "xcvr ts2000 1\n";
    }
    static int64_t onTenHertz(double hz) {
        return (static_cast<int64_t>(static_cast<int32_t>(hz)) + 5) / 10 * 10;
    }
    Dial expected(double v, double satelliteDownlink, int64_t txOffset = 0) const {
        const double k = 1.0 - v;
        return Dial{onTenHertz(k * satelliteDownlink),
                    onTenHertz((translation - satelliteDownlink) / k) + txOffset};
    }
    // The satellite worked with `radioModel` as the transceiver.
    void worked(const char* radioModel) {
        model = radioModel;
        station = std::string("satellite FO-29\n"
                              "transponder 581.800 invert\n"
                              "downlink 145.900 usb\n"
                              "xcvr ") +
                  model + " 1\n";
        config = station.c_str();
    }
    // Loaded, selected and on the dials of velocity v.
    void tunedAfterSelection(double v) {
        ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
        ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
        ASSERT_EQ(dialBecomes(expected(0.0, downlink)), expected(0.0, downlink));
        tune(v);
        ASSERT_EQ(dialBecomes(expected(v, downlink)), expected(v, downlink));
    }
    // Every receive dial the display showed from `from` on: VFO A, or the satellite receive VFO.
    std::vector<int64_t> receiveDialsFrom(std::size_t from) {
        std::vector<int64_t> dials;
        std::istringstream lines(radio->shown().substr(from));
        unsigned mhz, hz;
        for (std::string line; std::getline(lines, line);) {
            const std::size_t satellite = line.find("| RX ");
            const char* at = line.c_str() + (satellite == std::string::npos ? 0 : satellite + 2);
            if (std::sscanf(at, satellite == std::string::npos ? "A %u.%u" : "RX %u.%u", &mhz,
                            &hz) == 2) {
                dials.push_back(static_cast<int64_t>(mhz) * 1000000 + hz);
            }
        }
        return dials;
    }

    std::string station;
};

// The same for each radio with a satellite mode: the TS-2000, and the FT-847 with a satellite
// VFO each way.
class SatelliteModeRadio : public SatelliteModeStation,
                           public testing::WithParamInterface<const char*> {
protected:
    SatelliteModeRadio() { worked(GetParam()); }
};

TEST_F(SerialStation, DialFollowsTheVelocitiesAndTheOperatorsRetune) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    ASSERT_EQ(dialBecomes(tunedAtSelection), tunedAtSelection);

    double satelliteDownlink = downlink;
    const auto expected = [&](double v) {
        const double k = 1.0 - v;
        return Dial{onDial(k * satelliteDownlink), onDial((translation - satelliteDownlink) / k)};
    };
    for (const double v : {1e-5, -4.5e-6, 2.5e-6}) {
        SCOPED_TRACE(v);
        tune(v);
        EXPECT_EQ(dialBecomes(expected(v)), expected(v));
    }

    // The operator moves the receiver: the next update leaves it there, moves the plan to it
    // and retunes the transmitter for the new downlink.
    const Dial before = radio->dial();
    radio->control("dial 1000");
    const Dial turned{before.a + 1000, before.b};
    ASSERT_EQ(dialBecomes(turned), turned);
    const double v = 1e-6;
    tune(v);
    satelliteDownlink = static_cast<double>(turned.a) / (1.0 - v);
    const Dial followed{turned.a, onDial((translation - satelliteDownlink) / (1.0 - v))};
    EXPECT_EQ(dialBecomes(followed), followed);

    // The update after that commands the receiver again, from the moved plan.
    tune(-3e-6);
    EXPECT_EQ(dialBecomes(expected(-3e-6)), expected(-3e-6));
}

TEST_F(SerialStation, TunerSurvivesTheRadioBeingUnpluggedAndResumes) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    ASSERT_EQ(dialBecomes(tunedAtSelection), tunedAtSelection);
    const auto expected = [](double v) {
        const double k = 1.0 - v;
        return Dial{onDial(k * downlink), onDial((translation - downlink) / k)};
    };
    tune(1e-5);
    ASSERT_EQ(dialBecomes(expected(1e-5)), expected(1e-5));

    radio->control("unplug");
    ASSERT_TRUE(eventually([&] { return !fs::exists(fs::symlink_status(root / "radio")); }));
    tune(-5e-6);
    EXPECT_EQ(quint("check"), "Tuning enabled\n");
    radio->control("plug");
    // Found again within a second, and the read-back is retried within two.
    EXPECT_EQ(dialBecomes(expected(-5e-6), std::chrono::seconds(10)), expected(-5e-6));
    tune(4e-6);
    EXPECT_EQ(dialBecomes(expected(4e-6)), expected(4e-6));

    // Out for longer than a few of the looks a second for it: it is looked for until it is back.
    radio->control("unplug");
    ASSERT_TRUE(eventually([&] { return !fs::exists(fs::symlink_status(root / "radio")); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500)); // the outage itself
    tune(-3e-6);
    radio->control("plug");
    EXPECT_EQ(dialBecomes(expected(-3e-6), std::chrono::seconds(10)), expected(-3e-6));
    EXPECT_EQ(adoptedChildren("quinttsr").size(), 1u);
}

const auto dopplerDial = [](double v) {
    const double k = 1.0 - v;
    return Dial{onDial(k * downlink), onDial((translation - downlink) / k)};
};

// A radio that hangs for three seconds answers every query asked meanwhile at once when it goes
// on: none of those answers passes for the operator's dial, and the dials come back.
TEST_F(SerialStation, DialsComeBackAfterTheRadioHung) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    ASSERT_EQ(dialBecomes(tunedAtSelection), tunedAtSelection);
    ASSERT_EQ(tunedTo(1e-5, dopplerDial(1e-5)), dopplerDial(1e-5));

    ::kill(radio->pid, SIGSTOP);
    for (const double v : {9e-6, 8e-6, 7e-6}) {
        tune(v);
        EXPECT_EQ(quint("check"), "Tuning enabled\n");
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    ::kill(radio->pid, SIGCONT);
    for (const double v : {6e-6, 5e-6, 4e-6}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(tunedTo(v, dopplerDial(v)), dopplerDial(v)) << radio->shown() << quint("debug");
    }
}

// The radio replaced while selected: a fresh one (split off, its receive dial elsewhere in the
// band) on the same link is set up as at selection. Where its dial stands, found twice, is taken
// as the operator's: the transmitter follows it from then on.
TEST_F(SerialStation, FreshRadioOnTheSameLinkIsSetUpAgain) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    ASSERT_EQ(dialBecomes(tunedAtSelection), tunedAtSelection);
    ASSERT_EQ(tunedTo(1e-5, dopplerDial(1e-5)), dopplerDial(1e-5));

    radio->kill();
    tune(9e-6);
    EXPECT_EQ(quint("check"), "Tuning enabled\n");
    EXPECT_TRUE(eventually([&] { return quint("debug").find("silent since") != std::string::npos; },
                           std::chrono::seconds(10)))
        << quint("debug");
    radio = std::make_unique<Simulator>(model, comDevice);
    ASSERT_TRUE(radio->showsLink(comDevice));
    ASSERT_NE(panel().find("tx A"), std::string::npos) << panel(); // a radio fresh from the box
    // The uplink for the downlink the receive dial stands on, to the driver's 20 Hz.
    const auto followsReceiver = [&](double v) {
        const Dial d = radio->dial();
        const double k = 1.0 - v;
        const int64_t uplink = onDial((translation - static_cast<double>(d.a) / k) / k);
        return d.a > 0 && d.b > uplink - 40 && d.b < uplink + 40;
    };
    for (const double v : {8e-6, 7e-6}) {
        SCOPED_TRACE(v);
        tune(v);
        EXPECT_TRUE(eventually([&] { return followsReceiver(v); }, std::chrono::seconds(10)))
            << radio->dial();
    }
    EXPECT_NE(panel().find("rx A tx B"), std::string::npos) << panel();
    EXPECT_EQ(quint("debug"), "Software Version 1.10\r\nreceiver:\r\nkenwood COM1 answering\r\n"
                              "transmitter:\r\nkenwood COM1 answering\r\nsecond receiver:\r\n");
}

// The bytes a wire trace shows going to (`direction` ">") or coming from ("<") COM1, read from
// the hex column, in order.
std::string tracedBytes(const std::string& trace, const std::string& direction) {
    std::istringstream lines(trace);
    std::string bytes;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string tick, port, dir, hex;
        fields >> tick >> port >> dir;
        if (tick.starts_with("#") || port != "COM1" || dir != direction) {
            continue;
        }
        while (fields >> hex && !hex.starts_with("|")) {
            bytes.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
        }
    }
    return bytes;
}

TEST_F(SerialStation, WireTraceShowsTheCommandsOfAnUpdateInOrder) {
    const fs::path trace = root / "trace";
    ::setenv("QVTRACE", trace.c_str(), 1);
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ::unsetenv("QVTRACE");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    ASSERT_EQ(dialBecomes(tunedAtSelection), tunedAtSelection);

    const double v = 1e-5;
    tune(v);
    char commands[64];
    std::snprintf(commands, sizeof commands, "FA%011lld;FB%011lld;",
                  static_cast<long long>(onDial((1.0 - v) * downlink)),
                  static_cast<long long>(onDial((translation - downlink) / (1.0 - v))));
    // After the selection's last command, the update reads the dial back, then commands both
    // VFOs.
    const std::string update = std::string("FB00435900000;IF;FA;") + commands;
    EXPECT_TRUE(eventually([&] {
        return tracedBytes(readAll(trace), ">").find(update) != std::string::npos;
    })) << readAll(trace);
    const std::string received = tracedBytes(readAll(trace), "<");
    EXPECT_NE(received.find("FA00145900000;"), std::string::npos) << received;
}

TEST_F(SerialStation, TunerRunsOnWithoutATraceItCannotWrite) {
    const fs::path trace = root / "missing" / "trace";
    ::setenv("QVTRACE", trace.c_str(), 1);
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ::unsetenv("QVTRACE");
    EXPECT_EQ(errors, "quinttsr: Wire trace off: cannot write " + trace.string() +
                          " (No such file or directory)\n");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    EXPECT_EQ(dialBecomes(tunedAtSelection), tunedAtSelection);
    EXPECT_FALSE(fs::exists(root / "missing"));
}

// quinttsr named the terminal by its number: once that terminal has gone, the number may be
// another program's terminal, and the radio is not looked for there.
TEST_F(SerialStation, TerminalNamedByNumberIsNotReopenedOnceGone) {
    radio = std::make_unique<Simulator>(model, "");
    comDevice = radio->device();
    ASSERT_EQ(comDevice.rfind("/dev/pts/", 0), 0u);
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    ASSERT_EQ(dialBecomes(tunedAtSelection), tunedAtSelection);

    radio->control("unplug");
    ASSERT_TRUE(eventually([&] { return !fs::exists(comDevice); }));
    radio->control("plug");
    ASSERT_TRUE(
        eventually([&] { return radio->shown().find("device: ", 10) != std::string::npos; }));
    if (radio->device() != comDevice) {
        GTEST_SKIP() << comDevice << " was not given out again";
    }
    EXPECT_EQ(quint("select FO-29", 1), "Set Satellite Failed\n");
    EXPECT_EQ(radio->dial(), tunedAtSelection);
}

TEST_F(SerialStation, PortHeldByAnotherTunerFailsTheSelectionUntilItIsLetGo) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    ASSERT_EQ(dialBecomes(tunedAtSelection), tunedAtSelection);
    // A second station, with a runtime directory of its own, on the same radio.
    const fs::path other = root / "other";
    fs::create_directory(other);
    fs::permissions(other, fs::perms::owner_all);
    const std::string otherStation = "QUINT_RUNTIME_DIR='" + other.string() + "' ";
    const auto second = [&](const std::string& arguments, int status) {
        const std::string command = "export " + otherStation + "&& " +
                                    commandLine("quint", arguments, root / "out", root / "err");
        EXPECT_EQ(runCommand(command), status) << arguments;
        errors = readAll(root / "err");
        return readAll(root / "out");
    };
    ASSERT_EQ(second("load", 0), "Quintrel TSR Loaded\n");
    EXPECT_EQ(second("select FO-29", 1), "Set Satellite Failed\n");
    EXPECT_NE(errors.find(comDevice + " is in use by another program\n"), std::string::npos)
        << errors;
    EXPECT_EQ(quint("debug").find("silent since"), std::string::npos) << "the first one drives on";
    // Halted, the first station gives the port up.
    ASSERT_EQ(quint("halt"), "Tuning halted\n");
    EXPECT_EQ(second("select FO-29", 0), "Satellite Set to FO-29\n") << errors;
}

// An FT-736 never answers, so only the port can tell that another program has the radio's line.
class Ft736Station : public SimulatedRadioStation {
protected:
    Ft736Station() {
        model = "ft736";
        config = "satellite FO-29\n"
                 "transponder 581.800 invert\n"
                 "downlink 145.900 usb\n"
                 "xcvr ft736 1\n";
    }
    // The terminal taken as a program that owns its port takes it: locked and exclusive.
    int holdTerminal() const {
        const int fd = ::open(comDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0) << comDevice;
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(::ioctl(fd, TIOCEXCL), 0);
        return fd;
    }
    static void letGo(int fd) {
        ::ioctl(fd, TIOCNXCL); // the simulator keeps the terminal open: the flag would stay
        ::close(fd);
    }
};

TEST_F(Ft736Station, TerminalAnotherProgramHoldsFailsTheSelectionUntilItIsLetGo) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    const int held = holdTerminal();
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt); // each failed selection says why
        EXPECT_EQ(quint("select FO-29", 1), "Set Satellite Failed\n");
        EXPECT_NE(errors.find(comDevice + " is in use by another program\n"), std::string::npos)
            << errors;
    }
    letGo(held);
    EXPECT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n") << errors;
    EXPECT_EQ(errors.find("in use"), std::string::npos) << errors;
}

} // namespace

namespace {

TEST_P(SatelliteModeRadio, VfosFollowDopplerTheReceiveDialAndTheTransmitOffset) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    ASSERT_EQ(dialBecomes(expected(0.0, downlink)), expected(0.0, downlink));
    for (const double v : {1e-5, -4.5e-6}) {
        SCOPED_TRACE(v);
        tune(v);
        EXPECT_EQ(dialBecomes(expected(v, downlink)), expected(v, downlink));
    }

    // The operator turns VFO A: the next update leaves it and VFO B follows.
    const Dial before = radio->dial();
    radio->control("dial 1000");
    const Dial turned{before.a + 1000, before.b};
    ASSERT_EQ(dialBecomes(turned), turned);
    double v = 1e-6;
    tune(v);
    const double satelliteDownlink = static_cast<double>(turned.a) / (1.0 - v);
    const Dial followed{turned.a, expected(v, satelliteDownlink).b};
    EXPECT_EQ(dialBecomes(followed), followed);

    // The operator moves VFO B: the offset stays on top of every later uplink.
    radio->control("txdial 700");
    ASSERT_EQ(dialBecomes({followed.a, followed.b + 700}), (Dial{followed.a, followed.b + 700}));
    for (const double later : {2e-6, -3e-6, 4e-6}) {
        SCOPED_TRACE(later);
        v = later;
        tune(v);
        EXPECT_EQ(dialBecomes(expected(v, satelliteDownlink, 700)),
                  expected(v, satelliteDownlink, 700));
    }
}

// A second's silence with a velocity in it, and the operator turning the receive dial 1.5 s
// after the radio answers again: the update after the turn follows it, and no receive command
// ever takes the dial back.
TEST_P(SatelliteModeRadio, RetuneSoonAfterASilenceIsFollowed) {
    tunedAfterSelection(1e-5);
    radio->control("silent on");
    tune(9e-6);
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the silence itself
    radio->control("silent off");
    const auto answering = std::chrono::steady_clock::now();
    ASSERT_EQ(dialBecomes(expected(9e-6, downlink)), expected(9e-6, downlink));

    std::this_thread::sleep_until(answering + std::chrono::milliseconds(1500));
    const Dial before = radio->dial();
    const std::size_t turnedAt = radio->shown().size();
    radio->control("dial 1000");
    const Dial turned{before.a + 1000, before.b};
    ASSERT_EQ(dialBecomes(turned), turned);
    const double v = 8e-6;
    tune(v);
    const Dial followed{turned.a, expected(v, static_cast<double>(turned.a) / (1.0 - v)).b};
    EXPECT_EQ(dialBecomes(followed), followed) << quint("debug");
    for (const int64_t dial : receiveDialsFrom(turnedAt)) {
        EXPECT_EQ(dial, turned.a) << "a receive command undid the operator";
    }
}

// The operator's transmit offset outlives a silence long enough to set the radio up again; the
// velocity given meanwhile is on the dials as soon as the radio answers, without another.
TEST_P(SatelliteModeRadio, TransmitOffsetOutlivesAFiveSecondSilence) {
    tunedAfterSelection(1e-5);
    radio->control("txdial 700");
    ASSERT_EQ(dialBecomes(expected(1e-5, downlink, 700)), expected(1e-5, downlink, 700));
    tune(-2e-6);
    ASSERT_EQ(dialBecomes(expected(-2e-6, downlink, 700)), expected(-2e-6, downlink, 700));

    radio->control("silent on");
    tune(3e-6);
    std::this_thread::sleep_for(std::chrono::seconds(5)); // the silence itself
    radio->control("silent off");
    EXPECT_EQ(dialBecomes(expected(3e-6, downlink, 700)), expected(3e-6, downlink, 700))
        << quint("debug");
    tune(-4e-6);
    EXPECT_EQ(dialBecomes(expected(-4e-6, downlink, 700)), expected(-4e-6, downlink, 700));
}

// The velocity given right after the selection, while its commands still run, is not lost.
TEST_P(SatelliteModeRadio, VelocityRightAfterTheSelectionReachesTheDials) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    const auto [selected, tuned] = selectThenTune("FO-29");
    ASSERT_EQ(tuned, "tune using velocity = 1.000000e-005\n") << errors;
    EXPECT_EQ(dialBecomes(expected(1e-5, downlink)), expected(1e-5, downlink));
}

// Stopped, the tuner takes the radio out of satellite mode on its way out; the trace holds those
// last commands although the program ends right after them.
TEST_F(SatelliteModeStation, WireTraceKeepsTheCommandsOfAStoppedTuner) {
    const fs::path trace = root / "trace";
    ::setenv("QVTRACE", trace.c_str(), 1);
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ::unsetenv("QVTRACE");
    ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
    ASSERT_EQ(dialBecomes(expected(0.0, downlink)), expected(0.0, downlink));
    const std::vector<pid_t> tuner = adoptedChildren("quinttsr");
    ASSERT_EQ(tuner.size(), 1u);
    ::kill(tuner[0], SIGTERM);
    ASSERT_TRUE(ends(tuner[0]));
    EXPECT_TRUE(tracedBytes(readAll(trace), ">").ends_with("SA0000000;FR0;FT0;XT0;RT0;"))
        << readAll(trace);
}

INSTANTIATE_TEST_SUITE_P(Radios, SatelliteModeRadio, testing::Values("ts2000", "ft847"));

// A satellite-mode radio at one of the tuner's paces: a reply byte a poll, or the fast line.
struct PacedRadio {
    const char* model;
    bool fast;
};

std::ostream& operator<<(std::ostream& out, const PacedRadio& r) {
    return out << r.model << (r.fast ? " on the fast line" : "");
}

class NoiseBurstRadio : public SatelliteModeStation,
                        public testing::WithParamInterface<PacedRadio> {
protected:
    NoiseBurstRadio() { worked(GetParam().model); }
    void SetUp() override {
        if (GetParam().fast) {
            ::setenv("QVFAST", "1", 1);
        }
        SatelliteModeStation::SetUp();
    }
    void TearDown() override {
        SatelliteModeStation::TearDown();
        ::unsetenv("QVFAST");
    }
};

// 4,000 bytes of line noise at the line's pace over an update, a tracker giving the velocity
// each second: the driver finds its replies again, and the dials are right within 2 s of the
// burst's last byte.
TEST_P(NoiseBurstRadio, DialsAreRightWithinTwoSecondsOfTheBurst) {
    const fs::path trace = root / "trace";
    ::setenv("QVTRACE", trace.c_str(), 1);
    tunedAfterSelection(1e-5);
    ::unsetenv("QVTRACE");
    radio->control("noise 4000");
    const auto burstOver = [&] {
        return radio->shown().find("noise: 4000 bytes sent\n") != std::string::npos;
    };
    const double v = -1e-5;
    for (int s = 0; s < 20 && !burstOver(); ++s) {
        tune(v);
        eventually(burstOver, std::chrono::seconds(1));
    }
    ASSERT_TRUE(burstOver());
    ASSERT_GE(tracedBytes(readAll(trace), "<").size(), 4000u) << "the noise reached the tuner";
    const Dial want = expected(v, downlink);
    EXPECT_EQ(dialBecomes(want, std::chrono::seconds(2)), want) << quint("debug");
}

INSTANTIATE_TEST_SUITE_P(Radios, NoiseBurstRadio,
                         testing::Values(PacedRadio{"ts2000", false}, PacedRadio{"ts2000", true},
                                         PacedRadio{"ft847", false}, PacedRadio{"ft847", true}),
                         [](const testing::TestParamInfo<PacedRadio>& info) {
                             return std::string(info.param.model) +
                                    (info.param.fast ? "_fast" : "");
                         });

// An FM satellite worked with two radios: an FT-817 on COM1 receives the 70 cm downlink to the
// nearest 10 Hz, an FT-100 on COM2 sends the fixed 2 m uplink to the nearest 100 Hz. Each shows
// the frequency on its VFO A.
class TwoRadioStation : public SerialStation {
protected:
    static constexpr double fmDownlink = 436.795e6;
    static constexpr double fmUplink = 145.85e6;

    TwoRadioStation() {
        model = "ft817";
        config = "satellite SO-50\n"
                 "uplink 145.850 fm\n"
                 "downlink 436.795 fm\n"
                 "rx ft817 1\n"
                 "tx ft100 2\n";
    }
    void SetUp() override {
        SerialStation::SetUp();
        transmitterDevice = (root / "transmitter").string();
        ::setenv("QVCOM2", transmitterDevice.c_str(), 1);
        transmitter = std::make_unique<Simulator>("ft100", transmitterDevice);
        ASSERT_TRUE(transmitter->showsLink(transmitterDevice));
    }
    void TearDown() override {
        stopChildren("quinttsr");
        transmitter.reset();
        ::unsetenv("QVCOM2");
        SerialStation::TearDown();
    }

    static int64_t nearest(double hz, int64_t step) {
        return (static_cast<int64_t>(static_cast<int32_t>(hz)) + step / 2) / step * step;
    }
    // What VFO A of each radio shows at velocity v.
    static int64_t downlinkDial(double v) { return nearest((1.0 - v) * fmDownlink, 10); }
    static int64_t uplinkDial(double v) { return nearest(fmUplink / (1.0 - v), 100); }

    // Both dials once they show velocity v's, giving v again each second (a busy tuner drops
    // it); false when they do not within `seconds`.
    bool bothTunedTo(double v, int seconds = 15) {
        const auto done = [&] {
            return radio->dial().a == downlinkDial(v) && transmitter->dial().a == uplinkDial(v);
        };
        for (int s = 0; s < seconds && !done(); ++s) {
            tune(v);
            eventually(done, std::chrono::seconds(1));
        }
        return done();
    }

    std::unique_ptr<Simulator> transmitter;
    std::string transmitterDevice;
};

TEST_F(TwoRadioStation, BothRadiosFollowDopplerAndSurviveAnUnplugOfEither) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    ASSERT_EQ(quint("select SO-50"), "Satellite Set to SO-50\n");
    ASSERT_TRUE(eventually([&] {
        return radio->dial().a == downlinkDial(0.0) && transmitter->dial().a == uplinkDial(0.0);
    })) << radio->dial()
        << " " << transmitter->dial();
    for (const double v : {1e-5, -4.5e-6}) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(bothTunedTo(v)) << radio->dial() << " " << transmitter->dial();
    }

    struct Case {
        const char* what;
        Simulator* simulator;
        std::string link;
    };
    const Case cases[] = {{"receiver", radio.get(), comDevice},
                          {"transmitter", transmitter.get(), transmitterDevice}};
    double v = 2.5e-6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.simulator->control("unplug");
        ASSERT_TRUE(eventually([&] { return !fs::exists(fs::symlink_status(c.link)); }));
        tune(v);
        EXPECT_EQ(quint("check"), "Tuning enabled\n");
        c.simulator->control("plug");
        ASSERT_TRUE(c.simulator->showsLink(c.link));
        for (const double later : {v - 1e-6, v - 2e-6}) {
            SCOPED_TRACE(later);
            EXPECT_TRUE(bothTunedTo(later, 20)) << radio->dial() << " " << transmitter->dial();
        }
        v -= 3e-6;
    }
}

} // namespace

namespace {

// orbitdrv tracking the ISS through an almost overhead pass on a clock twenty times real time,
// against the resident tuner behind the orbit driver stand-in and a TS-2000 in satellite mode.
class TrackedPass : public SatelliteModeStation {
protected:
    TrackedPass() {
        config = "satellite ISS\n"
                 "uplink 145.990 fm\n"
                 "downlink 437.800 fm\n"
                 "xcvr ts2000 1\n";
    }
    void SetUp() override {
        SatelliteModeStation::SetUp();
        ::unsetenv("QVORB");
    }

    // Every receive dial the radio showed, in order.
    std::vector<int64_t> receiveDials() {
        std::vector<int64_t> dials;
        std::istringstream lines(radio->shown());
        unsigned mhz, hz;
        for (std::string line; std::getline(lines, line);) {
            if (std::sscanf(line.c_str(), "A %u.%u", &mhz, &hz) == 2) {
                dials.push_back(static_cast<int64_t>(mhz) * 1000000 + hz);
            }
        }
        return dials;
    }

    static constexpr double downlinkHz = 437.8e6;
    const char* station = "51.56,3.0,20";
};

TEST_F(TrackedPass, DialFollowsDopplerFromRiseToLossOfSignal) {
    ASSERT_EQ(run("orbitdrv", "resident"), "");
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");

    // Started a quarter of a minute before the pass rises above 10 degrees at 06:53:45.
    const std::string arguments = "track --tle '" + std::string(QUINT_SOURCE_DIR) +
                                  "/examples/amateur.tle' --sat 'ISS (ZARYA)' --as ISS "
                                  "--station " +
                                  station +
                                  " --min-el 10 --lead 0 --clock "
                                  "2026-12-22T06:53:30Z,20";
    const std::string command = commandLine("orbitdrv", arguments, root / "track", root / "err");
    const pid_t tracker = ::fork();
    if (tracker == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        ::_exit(127);
    }
    int status = -1;
    // The radio's display is read all along, so that quintsim never waits on its pipe.
    ASSERT_TRUE(eventually(
        [&] {
            radio->shown();
            return ::waitpid(tracker, &status, WNOHANG) == tracker;
        },
        std::chrono::seconds(90)));
    const std::string printed = readAll(root / "track");
    ASSERT_EQ(status, 0) << printed << readAll(root / "err");
    ASSERT_NE(printed.find("loss of signal 2026-12-22T07:00:2"), std::string::npos) << printed;

    // The stand-in took the select, the switch on and the switch off, each switch after the
    // hook's FDh: five calls before this one.
    EXPECT_EQ(run("orbitdrv", "switch 0"), "AX=FE00 BX=FD00 CX=0007\n");
    EXPECT_EQ(quint("check"), "Tuning disabled, invalid or missing configuration\n");

    // The reference Doppler: the same elements through the propagator checked against
    // python3-sgp4, TS-2000 rounding to 10 Hz.
    orbit::TwoLineElements elements;
    ASSERT_EQ(orbit::findElements(readAll(fs::path(QUINT_SOURCE_DIR) / "examples/amateur.tle"),
                                  "ISS (ZARYA)", elements)
                  .outcome,
              orbit::ElementSearch::Outcome::found);
    orbit::SatelliteSky sky(elements, {51.56, 3.0, 20.0}, 0.0);
    const auto ideal = [&](const char* utc) {
        double t = 0;
        orbit::parseUtc(utc, t);
        const double v = sky.at(t).look.rangeRate * 1000.0 / 299792458.0;
        return onTenHertz(downlinkHz * (1.0 - v));
    };
    // The radio's own dial until the selection sets the plain downlink; then Doppler, at
    // about one update a second with this radio.
    std::vector<int64_t> dials = receiveDials();
    const auto selected = std::find(dials.begin(), dials.end(), onTenHertz(downlinkHz));
    ASSERT_NE(selected, dials.end()) << "the selection sets the plain downlink";
    dials.erase(dials.begin(), std::find_if(selected, dials.end(), [](int64_t hz) {
                    return hz != onTenHertz(downlinkHz);
                }));
    ASSERT_GT(dials.size(), 15u) << "velocities flow all through the pass";

    // From approach to recession the dial only comes down, along the reference: it starts
    // where the reference is within the first five seconds of real time after the rise, and
    // ends where it is within the last five before the loss of signal.
    const int64_t step = 10;
    EXPECT_TRUE(std::is_sorted(dials.rbegin(), dials.rend())) << ::testing::PrintToString(dials);
    EXPECT_LE(dials.front(), ideal("2026-12-22T06:53:45Z") + step);
    EXPECT_GE(dials.front(), ideal("2026-12-22T06:55:25Z") - step);
    EXPECT_LE(dials.back(), ideal("2026-12-22T06:58:46Z") + step);
    EXPECT_GE(dials.back(), ideal("2026-12-22T07:00:26Z") - step);
    EXPECT_GT(dials.front() - dials.back(), 15000) << "most of the pass's Doppler swing";
}

using Quintsim = ProgramDirectories;

TEST_F(Quintsim, HelpListsTheModelsAndTheControls) {
    const fs::path out = root / "out";
    const std::string command = "'" + bin + "/quintsim' --help >'" + out.string() + "'";
    ASSERT_EQ(runCommand(command), 0);
    const std::string help = readAll(out);
    for (const char* word :
         {"kenwood", "ts790", "ts2000", "ft847", "ft817", "ft100", "LINK", "dial", "txdial", "key",
          "silent", "noise", "unplug", "plug", "quit", "ic910", "icom", "subdial", "collide"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

TEST_F(Quintsim, LinkIsRemovedWhenItIsStoppedOrQuits) {
    const fs::path link = root / "radio";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, 0}) {
        SCOPED_TRACE(signal);
        Simulator radio("kenwood", link.string());
        ASSERT_TRUE(radio.showsLink(link.string()));
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        if (signal) {
            ::kill(radio.pid, signal);
        } else {
            radio.control("quit");
        }
        int status = 0;
        ASSERT_TRUE(
            eventually([&] { return ::waitpid(radio.pid, &status, WNOHANG) == radio.pid; }));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        radio.pid = -1;
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    }
}

} // namespace
