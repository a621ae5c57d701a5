#include "resident/ResidentHeap.h"

#include "radio/KenwoodRadio.h"
#include "radio/NullRadio.h"
#include "radio/RadioBinding.h"
#include "radio/Ts2000Radio.h"
#include "radio/Ts790Radio.h"
#include "tsr/DopplerContext.h"
#include "tsr/IndependentPlan.h"
#include "tsr/InvertingPlan.h"
#include "tsr/OffsetPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// The arena is 4 KB: keep each test's heap off the stack.
std::unique_ptr<ResidentHeap> freshHeap() {
    return std::make_unique<ResidentHeap>();
}

TEST(ResidentHeap, BlockSizeRoundsOddUpAndAddsTwoToEven) {
    struct Case {
        uint16_t request;
        std::size_t advance;
    };
    for (const Case c : {Case{0, 2}, Case{1, 2}, Case{3, 4}, Case{4, 6}, Case{101, 102}}) {
        SCOPED_TRACE(c.request);
        auto heap = freshHeap();
        ASSERT_NE(heap->allocate(c.request), nullptr);
        EXPECT_EQ(heap->used(), c.advance);
        EXPECT_EQ(heap->liveCount(), 1);
    }
}

TEST(ResidentHeap, EveryBlockIsAlignedForAnyObject) {
    auto heap = freshHeap();
    for (const uint16_t request : {3, 8, 1, 30}) {
        void* block = heap->allocate(request);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % ResidentHeap::blockAlignment, 0u);
    }
    // A block after an odd-sized one holds a double without misalignment.
    auto* value = static_cast<double*>(heap->allocate(sizeof(double)));
    *value = 1.5;
    EXPECT_EQ(*value, 1.5);
}

TEST(ResidentHeap, ARequestThatReachesTheLimitFitsAndOneMoreFails) {
    struct Case {
        uint16_t first; // 0: none
        uint16_t second;
        bool fits;
    };
    // 14 takes 16 bytes, so the next block starts aligned with 4084 bytes left.
    for (const Case c : {Case{0, 4098, true}, Case{0, 4100, false}, Case{14, 4082, true},
                         Case{14, 4084, false}, Case{0, 0xFFFF, false}}) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        auto heap = freshHeap();
        if (c.first != 0) {
            ASSERT_NE(heap->allocate(c.first), nullptr);
        }
        const std::size_t usedBefore = heap->used();
        const uint16_t liveBefore = heap->liveCount();
        void* block = heap->allocate(c.second);
        EXPECT_EQ(block != nullptr, c.fits);
        if (c.fits) {
            EXPECT_EQ(heap->used(), ResidentHeap::arenaSize);
        } else {
            EXPECT_EQ(heap->used(), usedBefore);
            EXPECT_EQ(heap->liveCount(), liveBefore);
        }
    }
}

TEST(ResidentHeap, ArenaIsReusedOnlyOnceEveryBlockIsReleased) {
    auto heap = freshHeap();
    void* first = heap->allocate(10);
    void* second = heap->allocate(10);
    heap->release(first);
    EXPECT_EQ(heap->liveCount(), 1);
    void* third = heap->allocate(10);
    EXPECT_NE(third, first) << "a released block must not be reused while others live";

    heap->release(nullptr);
    EXPECT_EQ(heap->liveCount(), 2);

    heap->release(second);
    heap->release(third);
    EXPECT_EQ(heap->liveCount(), 0);
    EXPECT_EQ(heap->used(), 0u);
    EXPECT_EQ(heap->allocate(10), first);
}

TEST(ResidentHeap, ReleaseWithNothingLiveKeepsTheCountAtZero) {
    auto heap = freshHeap();
    void* block = heap->allocate(10);
    heap->release(block);
    heap->release(block);
    EXPECT_EQ(heap->liveCount(), 0);
    // Still reset on the next full release.
    heap->release(heap->allocate(10));
    EXPECT_EQ(heap->used(), 0u);
}

// Every class the radio factory can make; each driver class joins this list as it is written.
template <typename... Driver> constexpr std::size_t largestOf() {
    return std::max({sizeof(Driver)...});
}
constexpr std::size_t largestDriver = largestOf<NullRadio, KenwoodRadio, Ts790Radio, Ts2000Radio>();

TEST(ResidentHeap, HoldsTheLargestSelectionTheFactoryCanMake) {
    constexpr std::size_t largestPlan =
        std::max({sizeof(IndependentPlan), sizeof(OffsetPlan), sizeof(InvertingPlan)});
    auto heap = freshHeap();
    // In the order a selection makes them. The same driver may serve rx, rx2 and tx, so the
    // largest one three times is the worst case.
    ASSERT_NE(heap->allocate(largestPlan), nullptr);
    ASSERT_NE(heap->allocate(largestPlan), nullptr);
    ASSERT_NE(heap->allocate(sizeof(DopplerContext)), nullptr);
    for (int radio = 0; radio < 3; ++radio) {
        ASSERT_NE(heap->allocate(largestDriver), nullptr) << "radio " << radio;
        ASSERT_NE(heap->allocate(sizeof(RadioBinding)), nullptr) << "binding " << radio;
    }
}

} // namespace
