// A day of station life in virtual time: select, a ten-minute pass of velocities with a hand
// retune at its closest approach, halt and a pause, over and over, each pass with the next
// driver in turn, the microphone buttons on the printer port among them. After every halt the
// resident heap is empty, and nothing the tuner leaves behind grows from one pass to the next: heap
// use of a selection, pending machine events, the event log.
#include "KeyboardStation.h"
#include "StationRadios.h"
#include "TunerStation.h"

#include "sim/MicButtonSimulator.h"
#include "sim/PrinterConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr uint32_t ticksPerSecond = 18;
constexpr uint32_t passSeconds = 600;
constexpr uint32_t pauseSeconds = 120;
constexpr uint32_t daySeconds = 24 * 3600;

// The velocity of an overhead pass of a low satellite, second s of the pass: receding fastest
// at the ends, zero at the closest approach.
double passVelocity(uint32_t s) {
    const double t = static_cast<double>(s) - passSeconds / 2.0;
    return 2.3e-5 * t / std::sqrt(t * t + 60.0 * 60.0);
}

class Soak : public TunerStationOn<KeyboardStation> {
protected:
    // One pass worked with `radio`; the heap's use while it was selected.
    std::size_t workPass(const StationRadio& radio) {
        RadioOnLine line(*this, radio);
        return workPass(stationOf(radio), [&line] { line.device.turnDial(1500); });
    }

    // Select `mode`, a pass of velocities with `retune` at its closest approach, halt.
    std::size_t workPass(const ModeConfig& mode, const std::function<void()>& retune) {
        EXPECT_EQ(tuner.selectMode(mode), 1);
        const std::size_t used = resident::heap.used();
        for (uint32_t s = 0; s < passSeconds; ++s) {
            if (s == passSeconds / 2) {
                retune();
            }
            tuner.setVelocity(passVelocity(s));
            machine.runTicks(ticksPerSecond);
            EXPECT_NE(tuner.currentState(), Tuner::Idle) << "second " << s;
        }
        tuner.halt();
        machine.runTicks(2); // the destructor's last bytes leave before the line goes
        return used;
    }

    // One pass of an FM satellite heard on a radio whose microphone buttons hang on LPT1; the
    // operator's retune is a tuning key. The heap's use while it was selected.
    std::size_t workMicButtonPass() {
        sim::MicButtonSimulator radio{145800000, 100};
        sim::PrinterConnection printer{machine, 1,
                                       [&radio](uint8_t lines) { radio.dataLines(lines); }};
        ModeConfig mode{};
        mode.mainPlanConfig = {planUplink, 145.8e6, 435.3e6, modeFm, modeFm};
        mode.rx.type = radioMicButton;
        mode.rx.port = 1;
        mode.rx.micStartHz = 145800000;
        return workPass(mode, [this] {
            keyboard.setCapsLock(true);
            keyboard.pressExtended(pc::scan::right, pc::SimulatedKeyboard::leftShift);
            keyboard.setCapsLock(false);
        });
    }
};

TEST_F(Soak, ADayOfPassesLeavesNothingBehind) {
    // Keyed by the row; the microphone-button station, after the last row, by null.
    std::map<const StationRadio*, std::size_t> selectionUse;
    std::size_t pendingAfterFirst = 0;
    uint32_t elapsed = 0;
    for (std::size_t pass = 0; elapsed < daySeconds; ++pass) {
        const std::size_t row = pass % (stationRadios.size() + 1);
        const StationRadio* radio = row < stationRadios.size() ? &stationRadios[row] : nullptr;
        SCOPED_TRACE(testing::Message()
                     << "pass " << pass << " with " << (radio ? radio->name : "micbutton"));
        const std::size_t used = radio ? workPass(*radio) : workMicButtonPass();
        ASSERT_EQ(resident::heap.liveCount(), 0);
        ASSERT_EQ(resident::heap.used(), 0u);
        // The same selection takes the same room every time.
        const auto first = selectionUse.emplace(radio, used).first;
        ASSERT_EQ(used, first->second);
        machine.runTicks(pauseSeconds * ticksPerSecond);
        if (pass == 0) {
            pendingAfterFirst = machine.events().pending();
        }
        ASSERT_EQ(machine.events().pending(), pendingAfterFirst);
        ASSERT_LE(machine.eventLog().lines().size(), pc::EventLog::keptLines);
        elapsed += passSeconds + pauseSeconds;
    }
}

} // namespace
