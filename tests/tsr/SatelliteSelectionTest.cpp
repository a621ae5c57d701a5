/*
 * Selects satellites by name through a Tuner that reads quint.cfg and quint.sel from a scratch
 * directory context. The result, the tuner's state and the number of live heap blocks together
 * show whether a selection was built completely or left nothing behind. No ticks run, so a
 * successful selection stays in Running.
 */
#include "tsr/Tuner.h"

#include "pc/host/ScratchContext.h"
#include "tsr/Resident.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two modes of one satellite, on null radios.
constexpr const char* twoModes = "satellite AO-40 U\n"
                                 "transponder 581.8 invert\n"
                                 "downlink 145.9 usb\n"
                                 "satellite AO-40 L\n"
                                 "uplink 1269.0 usb\n"
                                 "downlink 435.6 usb\n";

class SatelliteSelectionTest : public testing::Test {
protected:
    void SetUp() override {
        resident::reset();
        caller.writeFile("quint.cfg", twoModes);
    }

    pc::host::ScratchContext caller;
    Tuner tuner;
};

TEST_F(SatelliteSelectionTest, ReadsTheCallersFilesAndStartsTheInitialSteps) {
    struct Case {
        const char* selection; // quint.sel, or null for none
        const char* name;
        uint16_t result;
    };
    // The satellite name matches in any letter case, but a mode in quint.sel that the
    // configuration lacks fails the selection.
    const Case cases[] = {
        {nullptr, "ao-40", 1},
        {"AO-40 L\r\n", "AO-40", 1},
        {"AO-40 X\r\n", "AO-40", 0},
        {nullptr, "FO-29", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << (c.selection ? c.selection : "-"));
        caller.writeFile("quint.sel", c.selection ? c.selection : "");
        EXPECT_EQ(tuner.selectSatellite(c.name), c.result);
        EXPECT_EQ(tuner.isEnabled(), c.result);
        EXPECT_EQ(tuner.currentState(), c.result ? Tuner::Running : Tuner::Idle);
        // Nine blocks are two plans, the Doppler context, three radios and their three bindings.
        // The third row also shows the previous selection being released.
        EXPECT_EQ(resident::heap.liveCount(), c.result ? 9 : 0);
    }
}

TEST_F(SatelliteSelectionTest, UnknownSatelliteHaltsThePreviousSelection) {
    ASSERT_EQ(tuner.selectSatellite("AO-40"), 1);
    EXPECT_EQ(tuner.selectSatellite("FO-29"), 0);
    EXPECT_EQ(tuner.isEnabled(), 0);
    EXPECT_EQ(resident::heap.liveCount(), 0);
}

TEST_F(SatelliteSelectionTest, MissingConfigurationSelectsNothing) {
    // Takes the place of the fixture's context, so the quint.cfg written in SetUp is not found.
    pc::host::ScratchContext empty;
    EXPECT_EQ(tuner.selectSatellite("AO-40"), 0);
    EXPECT_EQ(tuner.isEnabled(), 0);
}

} // namespace
