// The resident tuner driving two Icom radios on one simulated CI-V bus: quintsim puts an IC-910
// (address 60h) and a generic Icom (58h) on one pseudo-terminal, quinttsr opens it as COM1 for
// both, and quint selects and tunes. The IC-910 receives on its main band and transmits on its
// sub band; the other radio is the second receiver. A byte a tick makes every CI-V exchange
// take the best part of a second, so the waits here are long; the bus runs at 9600 bit/s.
#include "SimulatedRadio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace e2e;

// FO-29: inverting linear transponder, 2 m up and 70 cm down, with its CW beacon on rx2.
constexpr double translation = 581.8e6;
constexpr double downlink = 435.85e6;
constexpr double beacon = 435.795e6;

// The drivers' rounding: truncated to whole hertz, then to the nearest 10 Hz.
int64_t onDial(double hz) {
    return (static_cast<int64_t>(static_cast<int32_t>(hz)) + 5) / 10 * 10;
}

struct Dials {
    int64_t main = -1;
    int64_t sub = -1;
    int64_t second = -1;
    bool operator==(const Dials&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Dials& d) {
    return out << "main " << d.main << " sub " << d.sub << " rx2 " << d.second;
}

class IcomBusPrograms : public SimulatedRadioStation {
protected:
    IcomBusPrograms() {
        model = "ic910@60,icom@58";
        config = "comport 1 9600 0 0\n"
                 "satellite FO-29\n"
                 "transponder 581.800 invert\n"
                 "downlink 435.850 usb\n"
                 "xcvr ic910 1 60\n"
                 "downlink2 435.795 cw\n"
                 "rx2 icom 1 58\n";
    }
    void TearDown() override {
        SimulatedRadioStation::TearDown();
        ::unsetenv("QVFAST");
    }
    static int64_t hertz(unsigned mhz, unsigned hz) { return int64_t{mhz} * 1000000 + hz; }
    // "60 main 435.850000 USB sub 145.950000 LSB | 58 435.795000 CW"
    Dials dials() {
        unsigned mainMhz, mainHz, subMhz, subHz, secondMhz, secondHz;
        Dials d;
        if (std::sscanf(radio->lastLineStarting("60 main ").c_str(),
                        "60 main %u.%u %*s sub %u.%u %*s | 58 %u.%u", &mainMhz, &mainHz, &subMhz,
                        &subHz, &secondMhz, &secondHz) == 6) {
            d = {hertz(mainMhz, mainHz), hertz(subMhz, subHz), hertz(secondMhz, secondHz)};
        }
        return d;
    }
    template <typename Want>
    Dials dialsBecome(Want want, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        eventually([&] { return want(dials()); }, limit);
        return dials();
    }
    Dials dialsBecome(const Dials& want) {
        return dialsBecome([&](const Dials& d) { return d == want; });
    }
    static Dials expected(double v, double satelliteDownlink, int64_t second) {
        const double k = 1.0 - v;
        return {onDial(k * satelliteDownlink), onDial((translation - satelliteDownlink) / k),
                second};
    }
    static int64_t beaconAt(double v) { return onDial((1.0 - v) * beacon); }
    // Every main-band dial the display's complete lines showed from `from` on.
    std::vector<int64_t> mainDialsFrom(std::size_t from) {
        std::vector<int64_t> found;
        const std::string& text = radio->shown();
        std::istringstream lines(text.substr(from, text.rfind('\n') + 1 - from));
        unsigned mhz, hz;
        for (std::string line; std::getline(lines, line);) {
            if (std::sscanf(line.c_str(), "60 main %u.%u", &mhz, &hz) == 2) {
                found.push_back(hertz(mhz, hz));
            }
        }
        return found;
    }
    // The tuner takes a velocity only once its last commands are answered, which the dials do
    // not show; so the velocity is given again every second, as a tracking program would, until
    // the dials show `want` (half a minute at most).
    template <typename Want> Dials tuneUntil(double v, Want want) {
        for (int attempt = 0; attempt < 30 && !want(dials()); ++attempt) {
            tune(v);
            eventually([&] { return want(dials()); }, std::chrono::seconds(1));
        }
        return dials();
    }
    Dials tuneUntil(double v, const Dials& want) {
        return tuneUntil(v, [&](const Dials& d) { return d == want; });
    }
    // The update's last command, the beacon's mode, has reached the second receiver: the tuner
    // waits for a velocity.
    bool atRest() {
        return eventually([&] {
            const std::string line = radio->lastLineStarting("60 main ");
            return line.size() > 3 && line.compare(line.size() - 3, 3, " CW") == 0;
        });
    }
    void selectAndWait() {
        ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
        ASSERT_EQ(quint("select FO-29"), "Satellite Set to FO-29\n");
        // The sub band stood on 70 cm: the first downlink is refused on the main band, and the
        // bands are exchanged for it. The second receiver is first tuned by a velocity.
        const Dials atSelection{onDial(downlink), onDial(translation - downlink), 145900000};
        ASSERT_EQ(dialsBecome(atSelection), atSelection);
    }
};

TEST_F(IcomBusPrograms, BothRadiosFollowTheVelocitiesAndTheReceiveDial) {
    selectAndWait();
    for (const double v : {1e-5, -4.5e-6}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(tuneUntil(v, expected(v, downlink, beaconAt(v))),
                  expected(v, downlink, beaconAt(v)));
    }

    // The operator turns the main band: the next update leaves it there and moves the uplink.
    const Dials before = dials();
    radio->control("dial 1000");
    ASSERT_EQ(dialsBecome([&](const Dials& d) { return d.main == before.main + 1000; }).main,
              before.main + 1000);
    const double v = 1e-6;
    const double satelliteDownlink = static_cast<double>(before.main + 1000) / (1.0 - v);
    const auto followed = [&](const Dials& d) {
        return d.main == before.main + 1000 && d.sub == expected(v, satelliteDownlink, 0).sub;
    };
    EXPECT_TRUE(followed(tuneUntil(v, followed))) << dials();
}

// The outage is what is tried here, not the pace: the tuner takes every reply byte waiting.
TEST_F(IcomBusPrograms, StationSurvivesTheBusBeingUnpluggedAndResumes) {
    ::setenv("QVFAST", "1", 1);
    selectAndWait();
    ASSERT_EQ(tuneUntil(1e-5, expected(1e-5, downlink, beaconAt(1e-5))),
              expected(1e-5, downlink, beaconAt(1e-5)));

    radio->control("unplug");
    ASSERT_TRUE(eventually([&] { return !fs::exists(fs::symlink_status(root / "radio")); }));
    tune(-5e-6);
    EXPECT_EQ(quint("check"), "Tuning enabled\n");
    radio->control("plug");
    EXPECT_EQ(tuneUntil(-5e-6, expected(-5e-6, downlink, beaconAt(-5e-6))),
              expected(-5e-6, downlink, beaconAt(-5e-6)));
    EXPECT_EQ(tuneUntil(4e-6, expected(4e-6, downlink, beaconAt(4e-6))),
              expected(4e-6, downlink, beaconAt(4e-6)));
    EXPECT_EQ(adoptedChildren("quinttsr").size(), 1u);
}

// The README's example, `quint select FO-29 && quint tune 1e-5`: the velocity comes while the
// selection still sets the radios up, and is applied once it is done, with no other given.
TEST_F(IcomBusPrograms, SelectThenTuneReachesTheDialsWithoutAnotherVelocity) {
    ASSERT_EQ(quint("load"), "Quintrel TSR Loaded\n");
    const auto [selected, tuned] = selectThenTune("FO-29");
    ASSERT_EQ(selected, "Satellite Set to FO-29\n") << errors;
    ASSERT_EQ(tuned, "tune using velocity = 1.000000e-005\n");
    const Dials want = expected(1e-5, downlink, beaconAt(1e-5));
    EXPECT_EQ(dialsBecome(want), want);
}

// A second's silence with a velocity in it, and the operator turning the main band 1.5 s after
// the radio answers again, while the tuner still recovers: the dial stays where he put it, no
// receive command ever takes it back, and the uplink follows it.
TEST_F(IcomBusPrograms, RetuneSoonAfterASilenceIsFollowed) {
    selectAndWait();
    ASSERT_EQ(tuneUntil(1e-5, expected(1e-5, downlink, beaconAt(1e-5))),
              expected(1e-5, downlink, beaconAt(1e-5)));
    ASSERT_TRUE(atRest());
    radio->control("@60 silent on");
    tune(9e-6);
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the silence itself
    radio->control("@60 silent off");
    const auto answering = std::chrono::steady_clock::now();

    std::this_thread::sleep_until(answering + std::chrono::milliseconds(1500));
    const std::size_t turnedAt = radio->shown().size();
    const int64_t turned = dials().main + 1000;
    radio->control("dial 1000");
    ASSERT_EQ(dialsBecome([&](const Dials& d) { return d.main == turned; }).main, turned);
    // Found by the update that brought the radio back or by the next, the turn is followed at
    // the same velocity: the receive dial stays, and the uplink moves with it.
    const double v = 9e-6;
    const double satelliteDownlink = static_cast<double>(turned) / (1.0 - v);
    const auto followed = [&](const Dials& d) {
        return d.main == turned && d.sub == expected(v, satelliteDownlink, 0).sub;
    };
    EXPECT_TRUE(followed(tuneUntil(v, followed))) << dials() << quint("debug");
    for (const int64_t dial : mainDialsFrom(turnedAt)) {
        EXPECT_EQ(dial, turned) << "a receive command undid the operator";
    }
}

// The IC-910 learns no transmit offset: its sub band is sent the uplink whenever that moves. The
// operator's turn of the sub band stays through a 5 s silence, long enough to take the radio for
// gone, in which a tracker gave the same velocity each second: the radio came back holding its
// dials, and there is nothing new to send it.
TEST_F(IcomBusPrograms, TransmitDialOutlivesAFiveSecondSilence) {
    selectAndWait();
    const Dials tuned = expected(1e-5, downlink, beaconAt(1e-5));
    ASSERT_EQ(tuneUntil(1e-5, tuned), tuned);
    ASSERT_TRUE(atRest());
    radio->control("subdial 700");
    const Dials turned{tuned.main, tuned.sub + 700, tuned.second};
    ASSERT_EQ(dialsBecome(turned), turned);

    radio->control("@60 silent on");
    for (int second = 0; second < 5; ++second) {
        tune(1e-5);
        std::this_thread::sleep_for(std::chrono::seconds(1)); // the silence itself
    }
    ASSERT_NE(quint("debug").find("ic910 COM1 silent since tick"), std::string::npos);
    radio->control("@60 silent off");
    EXPECT_TRUE(eventually(
        [&] {
            return quint("watch --once").find("waiting for a velocity") != std::string::npos &&
                   quint("debug").find("ic910 COM1 answering") != std::string::npos;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(dials(), turned) << quint("debug");

    // A new velocity sends the uplink as the plan has it.
    const Dials next = expected(-2e-6, downlink, beaconAt(-2e-6));
    EXPECT_EQ(tuneUntil(-2e-6, next), next);
}

// The IC-910 silent for long enough to be taken for gone, velocities coming all the while: once
// it answers again both radios are on the latest velocity's dials, and the operator's dial is
// followed after it.
TEST_F(IcomBusPrograms, StationKeepsGoingThroughASilenceAndFollowsTheDialAfterIt) {
    selectAndWait();
    ASSERT_EQ(tuneUntil(1e-5, expected(1e-5, downlink, beaconAt(1e-5))),
              expected(1e-5, downlink, beaconAt(1e-5)));
    radio->control("silent on");
    EXPECT_TRUE(eventually(
        [&] {
            tune(-5e-6);
            return quint("debug").find("ic910 COM1 silent since tick") != std::string::npos;
        },
        std::chrono::seconds(30)));
    radio->control("silent off");
    const Dials back = expected(-5e-6, downlink, beaconAt(-5e-6));
    EXPECT_EQ(dialsBecome(back), back);

    radio->control("dial 1000");
    const double v = 2e-6;
    const double satelliteDownlink = static_cast<double>(back.main + 1000) / (1.0 - v);
    const auto followed = [&](const Dials& d) {
        return d.main == back.main + 1000 && d.sub == expected(v, satelliteDownlink, 0).sub;
    };
    EXPECT_TRUE(followed(tuneUntil(v, followed))) << dials();
}

// 4,000 bytes of noise on the bus at its 9600 bit/s, a velocity given as it starts: both radios
// are on that velocity's dials within 2 s of its end. The noise is what is tried here, not the
// pace: the tuner takes every byte waiting.
TEST_F(IcomBusPrograms, RadiosAreOnTheDialsSoonAfterANoiseBurst) {
    ::setenv("QVFAST", "1", 1);
    selectAndWait();
    ASSERT_EQ(tuneUntil(1e-5, expected(1e-5, downlink, beaconAt(1e-5))),
              expected(1e-5, downlink, beaconAt(1e-5)));
    const auto burst = std::chrono::microseconds(int64_t{4000} * 11 * 1000000 / 9600);
    const auto start = std::chrono::steady_clock::now();
    radio->control("noise 4000 9600");
    tune(-5e-6);
    const Dials want = expected(-5e-6, downlink, beaconAt(-5e-6));
    EXPECT_TRUE(eventually(
        [&] { return dials() == want; },
        std::chrono::duration_cast<std::chrono::milliseconds>(burst + std::chrono::seconds(2))))
        << dials();
    EXPECT_GE(std::chrono::steady_clock::now() - start, burst);
}

} // namespace
