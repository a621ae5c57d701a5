/*
 * Checks the Doppler arithmetic of a context holding a main and a second plan, with no radio
 * attached. A velocity turns the plans' satellite frequencies into dials, and a receiver dial read
 * back goes the other way into the main plan's downlink, from which the uplink and a transponder
 * second plan follow. Bindings supply only the converter offsets, and the velocity must be applied
 * before a dial that was read under it is followed.
 */
#include "tsr/DopplerContext.h"

#include "radio/NullRadio.h"
#include "tsr/Resident.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The translation is the sum of both sides: 581.8 MHz less 145.9 MHz down gives 435.9 MHz up, and
// upper sideband down means lower sideband up.
constexpr PlanConfig invertingTransponder{planInvertingTransponder, 145.9e6, 581.8e6, modeUsb, 0};

class DopplerContextTest : public testing::Test {
protected:
    void SetUp() override { resident::reset(); }

    static std::unique_ptr<DopplerContext> make(const PlanConfig& main, const PlanConfig& second) {
        return std::make_unique<DopplerContext>(makePlan(main), makePlan(second));
    }

    // Bindings without a radio: only their offsets take part.
    static RadioBinding binding(double receiveOffset, double transmitOffset) {
        RadioConfig config{};
        config.rxConverterHz = receiveOffset;
        config.txConverterHz = transmitOffset;
        return RadioBinding(nullptr, config);
    }
};

TEST_F(DopplerContextTest, WorkedExampleHoldsToTheHertz) {
    const auto context = make(invertingTransponder, PlanConfig{});
    const RadioBinding direct = binding(0, 0);

    // With k = 1 - 0.00001 the receiver dial is 145.9 MHz * k and the transmitter dial 435.9 MHz /
    // k.
    context->applyVelocity(0.00001);
    EXPECT_NEAR(context->receiverDial(direct), 145898541.0, 0.001);
    EXPECT_NEAR(context->transmitterDial(direct), 435904359.04, 0.005);

    // The read-back is divided by k first, so 145899000 becomes 145900459.005 at the satellite;
    // the uplink is 581.8 MHz less that.
    context->followReceiver(145899000.0, direct);
    EXPECT_NEAR(context->mainPlan->downlinkFrequency, 145900459.005, 0.001);
    EXPECT_NEAR(context->mainPlan->uplinkFrequency, 435899540.995, 0.001);
    EXPECT_NEAR(context->transmitterDial(direct), 435903900.03, 0.005);
}

TEST_F(DopplerContextTest, SecondPlanFollowsTheMainUplinkOnlyThroughATransponder) {
    struct Case {
        PlanConfig second;
        double downlinkAtStart;
        uint16_t downlinkModeAtStart;
        double downlinkAfterRetune;
    };
    // From 435.9 MHz up both transponder rows start at 145.9 MHz (581.8 - 435.9 and 435.9 -
    // 290.0); only the retune to 436.0 MHz separates them.
    const Case cases[] = {
        // Hears the station's own uplink relayed on the second downlink.
        {{planInvertingTransponder, 0, 581.8e6, 0, 0}, 145.9e6, modeUsb, 145.8e6},
        {{planTransponder, 0, 290.0e6, 0, 0}, 145.9e6, modeLsb, 146.0e6},
        // Its own downlink, whatever the receiver does.
        {{planNone, 29.4e6, 0, modeCw, 0}, 29.4e6, modeCw, 29.4e6},
        {{planUplink, 29.4e6, 0, modeCw, 0}, 29.4e6, modeCw, 29.4e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second.kind);
        const auto context = make(invertingTransponder, c.second);
        EXPECT_DOUBLE_EQ(context->secondPlan->downlinkFrequency, c.downlinkAtStart);
        EXPECT_EQ(context->secondPlan->downlinkMode, c.downlinkModeAtStart);

        context->followReceiver(145.8e6, binding(0, 0)); // main uplink now 436.0 MHz
        EXPECT_DOUBLE_EQ(context->secondPlan->downlinkFrequency, c.downlinkAfterRetune);
    }
}

TEST_F(DopplerContextTest, ReceiverModeReachesTheSecondPlanThroughTheMainUplink) {
    const auto context = make(invertingTransponder, {planInvertingTransponder, 0, 581.8e6, 0, 0});
    // Sideband flips twice, once in each inverting plan, so the second downlink ends on the
    // receiver's own mode.
    context->followReceiverMode(modeLsb);
    EXPECT_EQ(context->mainPlan->uplinkMode, modeUsb);
    EXPECT_EQ(context->secondPlan->downlinkMode, modeLsb);
}

TEST_F(DopplerContextTest, ConverterOffsetsComeOffTheDialAndBackOnReadBack) {
    const auto context = make(invertingTransponder, {planNone, 29.4e6, 0, 0, 0});
    const RadioBinding rx = binding(116.0e6, 0);
    const RadioBinding rx2 = binding(-116.0e6, 0);
    const RadioBinding tx = binding(0, 288.0e6);

    // No Doppler: satellite frame less the converters.
    EXPECT_DOUBLE_EQ(context->receiverDial(rx), 29.9e6);
    // A negative offset raises the dial: 29.4 + 116.0 MHz.
    EXPECT_DOUBLE_EQ(context->secondReceiverDial(rx2), 145.4e6);
    EXPECT_DOUBLE_EQ(context->transmitterDial(tx), 147.9e6);

    // A read-back of the dial the receiver was sent leaves the plan where it was.
    context->applyVelocity(-0.00002);
    // The velocity is not zero here, so the read-back must undo the Doppler shift as well as the
    // converter.
    context->followReceiver(context->receiverDial(rx), rx);
    EXPECT_NEAR(context->mainPlan->downlinkFrequency, 145.9e6, 1e-6);
    EXPECT_NEAR(context->mainPlan->uplinkFrequency, 435.9e6, 1e-6);
}

} // namespace
