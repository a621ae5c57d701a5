/*
 * Checks how a radio configuration becomes a driver, and who frees the driver when something goes
 * wrong on the way. One function makes a radio alone, the other also wraps it in a binding that
 * carries the converter offsets. Both take an optional factory, through which a driver that
 * reports itself unusable is slipped in. The tests share one resident heap and count its live
 * blocks at the end, so that a radio or binding left behind shows up as a number that is too high.
 */
#include "radio/RadioFactory.h"

#include "radio/NullRadio.h"
#include "resident/Runtime.h"

#include <gtest/gtest.h>

namespace {

// A driver that finds it cannot work, and counts its destructions.
class BrokenRadio final : public Radio {
public:
    // Clearing ok is how a driver reports failure, since the constructor itself returns normally.
    // The counter lives outside because it is read after the object is gone.
    explicit BrokenRadio(int& destroyed) : destroyed(destroyed) { ok = 0; }
    ~BrokenRadio() override { ++destroyed; }

private:
    int& destroyed;
};

class BrokenFactory final : public RadioFactory {
public:
    Radio* construct(const RadioConfig&) const override { return new BrokenRadio(destroyed); }
    // Mutable because construct is const but has to hand out a reference that the destructors can
    // count through.
    mutable int destroyed = 0;
};

class RadioFactoryTest : public testing::Test {
protected:
    // The heap outlives a single test, and the live counts are compared with fixed numbers, so
    // each test needs a fresh start.
    void SetUp() override { resident::resetRuntime(); }
};

RadioConfig withType(uint16_t type) {
    RadioConfig config{};
    config.type = type;
    return config;
}

TEST_F(RadioFactoryTest, NoRadioLineGivesARadioThatIsReadyAndNeverRetuned) {
    Radio* radio = makeRadio(withType(radioNull));
    ASSERT_NE(dynamic_cast<NullRadio*>(radio), nullptr);
    EXPECT_EQ(radio->isReady(), 1);
    EXPECT_EQ(radio->readbackChanged(), 0);
    EXPECT_EQ(radio->readbackFrequency(), 0.0);
    EXPECT_EQ(radio->readbackMode(), 0);
    delete radio;
    EXPECT_EQ(resident::heap.liveCount(), 0);
}

TEST_F(RadioFactoryTest, TypeOutOfRangeGivesNoRadio) {
    for (const uint16_t type : {12, 0xFFFF}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(makeRadio(withType(type)), nullptr);
        EXPECT_EQ(bindRadio(withType(type)), nullptr);
    }
    EXPECT_EQ(resident::heap.liveCount(), 0);
}

TEST_F(RadioFactoryTest, DriverThatCannotWorkIsDestroyedAtOnce) {
    const BrokenFactory factory;
    EXPECT_EQ(makeRadio(RadioConfig{}, factory), nullptr);
    EXPECT_EQ(bindRadio(RadioConfig{}, factory), nullptr);
    // One for each of the two calls: both destroy the driver themselves and return null, which
    // leaves the caller nothing to delete.
    EXPECT_EQ(factory.destroyed, 2);
    EXPECT_EQ(resident::heap.liveCount(), 0);
}

TEST_F(RadioFactoryTest, BindingCopiesBothConverterOffsets) {
    RadioConfig config = withType(radioNull);
    // The offsets differ in size and sign, so swapping them or losing the minus would be noticed.
    config.rxConverterHz = 116.0e6;
    config.txConverterHz = -28.0e6;
    RadioBinding* binding = bindRadio(config);
    ASSERT_NE(binding, nullptr);
    ASSERT_NE(binding->radio, nullptr);
    EXPECT_EQ(binding->receiveOffset, 116.0e6);
    EXPECT_EQ(binding->transmitOffset, -28.0e6);
    // Deleting the binding frees its radio too, as the live count of 0 then shows; the radio must
    // not be deleted separately.
    delete binding;
    EXPECT_EQ(resident::heap.liveCount(), 0);
}

TEST_F(RadioFactoryTest, RadioIsDestroyedWhenItsBindingFindsNoRoom) {
    // Leave room for the radio's block but not for the binding's after it.
    constexpr std::size_t radioBlock = sizeof(NullRadio) + 2;
    constexpr std::size_t room = (radioBlock + ResidentHeap::blockAlignment) & ~std::size_t{15};
    // Whatever is left after the radio's block must be too small for a binding. Should either
    // class change size so that it fits, the build stops here instead of the test losing its
    // point.
    static_assert(room - radioBlock < sizeof(RadioBinding));
    // This filler is never freed, so it is the one block still counted at the end; a radio left
    // behind would make it two.
    ASSERT_NE(resident::heap.allocate(ResidentHeap::arenaSize - 2 - room), nullptr);
    EXPECT_EQ(bindRadio(withType(radioNull)), nullptr);
    EXPECT_EQ(resident::heap.liveCount(), 1);
}

} // namespace
