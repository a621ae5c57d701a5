/*
 * Builds plans of each kind from one fixed configuration, moves an end through a setter where the
 * test needs it, and compares the plan's public frequency and mode fields with worked values.
 * Plans take their memory from the shared resident heap, so SetUp resets the resident state before
 * each test, and the last test fills that heap to make creation fail.
 */
#include "tsr/FrequencyPlan.h"

#include "tsr/Resident.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Rows give the uplink before the downlink; the PlanConfig in make has the downlink frequency and
// mode ahead of the uplink's.
struct PlanState {
    double uplink;
    double downlink;
    uint16_t uplinkMode;
    uint16_t downlinkMode;
};

void expectState(const FrequencyPlan& plan, const PlanState& expected) {
    EXPECT_DOUBLE_EQ(plan.uplinkFrequency, expected.uplink);
    EXPECT_DOUBLE_EQ(plan.downlinkFrequency, expected.downlink);
    EXPECT_EQ(plan.uplinkMode, expected.uplinkMode);
    EXPECT_EQ(plan.downlinkMode, expected.downlinkMode);
}

class FrequencyPlanTest : public testing::Test {
protected:
    void SetUp() override { resident::reset(); }

    static std::unique_ptr<FrequencyPlan> make(uint16_t kind) {
        // Uplink mode fm shows whether the configured uplink mode is used.
        return std::unique_ptr<FrequencyPlan>(
            makePlan(PlanConfig{kind, 145.9e6, 581.8e6, modeUsb, modeFm}));
    }
};

TEST_F(FrequencyPlanTest, KindChoosesHowTheUplinkFollows) {
    struct Case {
        uint16_t kind;
        PlanState expected;
    };
    // The configured 581.8 MHz is the uplink itself for an independent plan, but an offset or a
    // sum for a transponder: 145.9 + 581.8 = 727.7 MHz, or inverted 581.8 - 145.9 = 435.9 MHz. An
    // unknown kind such as 7 behaves as independent.
    const Case cases[] = {
        // Independent: both ends as configured.
        {planNone, {581.8e6, 145.9e6, modeFm, modeUsb}},
        {planUplink, {581.8e6, 145.9e6, modeFm, modeUsb}},
        {7, {581.8e6, 145.9e6, modeFm, modeUsb}},
        // Transponders: the uplink follows from the downlink.
        {planTransponder, {727.7e6, 145.9e6, modeUsb, modeUsb}},
        {planInvertingTransponder, {435.9e6, 145.9e6, modeLsb, modeUsb}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto plan = make(c.kind);
        ASSERT_NE(plan, nullptr);
        expectState(*plan, c.expected);
    }
}

TEST_F(FrequencyPlanTest, MovingOneEndMovesTheOther) {
    enum Operation { uplink, downlink, uplinkMode, downlinkMode };
    struct Case {
        uint16_t kind;
        Operation operation;
        // Holds a frequency in Hz or a mode code; the mode cases cast it back to uint16_t.
        double value;
        PlanState expected;
    };
    // An independent plan ignores both uplink setters, and moving its downlink leaves the uplink
    // alone. A transponder works in both directions: an uplink of 727.0 gives 727.0 - 581.8 =
    // 145.2 MHz, and inverted, 435.8 gives 581.8 - 435.8 = 146.0 MHz.
    const Case cases[] = {
        {planNone, uplink, 435.0e6, {581.8e6, 145.9e6, modeFm, modeUsb}},
        {planNone, downlink, 145.8e6, {581.8e6, 145.8e6, modeFm, modeUsb}},
        {planNone, uplinkMode, modeCw, {581.8e6, 145.9e6, modeFm, modeUsb}},
        {planNone, downlinkMode, modeCw, {581.8e6, 145.9e6, modeFm, modeCw}},
        {planTransponder, uplink, 727.0e6, {727.0e6, 145.2e6, modeUsb, modeUsb}},
        {planTransponder, downlink, 145.8e6, {727.6e6, 145.8e6, modeUsb, modeUsb}},
        {planTransponder, uplinkMode, modeLsb, {727.7e6, 145.9e6, modeLsb, modeLsb}},
        {planTransponder, downlinkMode, modeCw, {727.7e6, 145.9e6, modeCw, modeCw}},
        {planInvertingTransponder, uplink, 435.8e6, {435.8e6, 146.0e6, modeLsb, modeUsb}},
        {planInvertingTransponder, downlink, 145.8e6, {436.0e6, 145.8e6, modeLsb, modeUsb}},
        {planInvertingTransponder, uplinkMode, modeUsb, {435.9e6, 145.9e6, modeUsb, modeLsb}},
        {planInvertingTransponder, downlinkMode, modeLsb, {435.9e6, 145.9e6, modeUsb, modeLsb}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " operation " << c.operation);
        const auto plan = make(c.kind);
        switch (c.operation) {
        case uplink:
            plan->setUplinkFrequency(c.value);
            break;
        case downlink:
            plan->setDownlinkFrequency(c.value);
            break;
        case uplinkMode:
            plan->setUplinkMode(static_cast<uint16_t>(c.value));
            break;
        case downlinkMode:
            plan->setDownlinkMode(static_cast<uint16_t>(c.value));
            break;
        }
        expectState(*plan, c.expected);
    }
}

TEST_F(FrequencyPlanTest, InvertingTransponderMirrorsOnlyTheSidebands) {
    // Indexed by mode code, so the order must match the codes from modeNone to modeFsk; only the
    // entries for modeLsb and modeUsb are swapped.
    const uint16_t mirrored[] = {modeNone, modeUsb, modeLsb, modeCw, modeFm, modeAm, modeFsk};
    const auto plan = make(planInvertingTransponder);
    for (uint16_t mode = modeNone; mode <= modeFsk; ++mode) {
        SCOPED_TRACE(mode);
        plan->setDownlinkMode(mode);
        EXPECT_EQ(plan->uplinkMode, mirrored[mode]);
        plan->setUplinkMode(mode);
        EXPECT_EQ(plan->downlinkMode, mirrored[mode]);
    }
}

TEST_F(FrequencyPlanTest, FullHeapMakesNoPlan) {
    // An even request takes two bytes more than asked, so this leaves 6 bytes, too few for a
    // plan's two doubles.
    ASSERT_NE(resident::heap.allocate(ResidentHeap::arenaSize - 8), nullptr);
    for (const uint16_t kind : {planNone, planTransponder, planInvertingTransponder}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(make(kind), nullptr);
    }
    // Only the filler is live: a failed creation must not count a block.
    EXPECT_EQ(resident::heap.liveCount(), 1);
}

} // namespace
