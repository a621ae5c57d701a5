// A CAT radio given a clock: a pause between the bytes of a command ends it, so that a command
// cut short on the line is dropped instead of shifting every later one by its bytes.
#include "sim/Ft847Simulator.h"

#include "tests/sim/CatBytes.h"
#include "tests/sim/SimulatorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using cat::bytes;
using cat::hex;
using sim::CatSimulator;
using sim::Ft847Simulator;

constexpr pc::Time pause = CatSimulator::commandPause;

class CatSimulatorTest : public SimulatorFixture<Ft847Simulator> {
protected:
    CatSimulatorTest() {
        radio.setPanel({{145900000, Ft847Simulator::modeUsb}, {}, {}});
        radio.setClock([this] { return now; });
        send(bytes("00 00 00 00 00")); // CAT on
        radio.clearCommands();
    }

    pc::Time now = 1000000;
};

TEST_F(CatSimulatorTest, PauseInsideACommandDropsWhatCameOfIt) {
    struct Burst {
        pc::Time gapBefore;
        const char* bytes; // back to back at the line's rate
    };
    struct Case {
        const char* what;
        std::vector<Burst> bursts;
        const char* replies;
        std::size_t commands;
    };
    const Case cases[] = {
        {"a gap shorter than a pause",
         {{0, "00 00"}, {pause - 1, "00 00 03"}},
         "14 59 00 00 01",
         1},
        {"a pause after two bytes", {{0, "00 00"}, {pause, "00 00 00 00 03"}}, "14 59 00 00 01", 1},
        {"a pause between whole commands",
         {{0, "00 00 00 00 03"}, {3 * pause, "00 00 00 00 03"}},
         "14 59 00 00 01 14 59 00 00 01",
         2},
        {"the rest of a cut command alone", {{0, "00 00 00"}, {pause, "00 00"}}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string replies;
        for (const Burst& burst : c.bursts) {
            now += burst.gapBefore;
            replies += send(bytes(burst.bytes));
        }
        EXPECT_EQ(hex(replies), c.replies);
        EXPECT_EQ(radio.commands().size(), c.commands);
        now += pause; // nothing left over for the next case
        radio.clearCommands();
    }
}

} // namespace
