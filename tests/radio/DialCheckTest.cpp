// Whether a dial read back is the operator's: at once without a fault; while in doubt no read
// counts until a second one agrees, and never when the radio only lost what it was sent.
#include "radio/DialCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Finding = DialCheck::Finding;

struct Read {
    int32_t hz;
    bool inDoubt;
    Finding finding;
};

struct Case {
    const char* what;
    std::vector<Read> reads; // each against the dial last sent, 145.9 MHz
};

constexpr int32_t sent = 145900000;

TEST(DialCheckTest, FaultFreeReadCountsAtOnceAndInDoubtOnceASecondReadAgrees) {
    const Case cases[] = {
        {"fault-free, moved", {{145901000, false, Finding::retuned}}},
        {"fault-free, another band", {{435000000, false, Finding::retuned}}},
        {"fault-free, where it was sent", {{sent, false, Finding::unmoved}}},
        {"in doubt, found twice",
         {{145901000, true, Finding::readAgain}, {145901000, true, Finding::retuned}}},
        {"in doubt, where it was sent, twice",
         {{sent, true, Finding::readAgain}, {sent, true, Finding::unmoved}}},
        {"in doubt, an old answer, then the dial as sent",
         {{145901000, true, Finding::readAgain},
          {sent, true, Finding::readAgain},
          {sent, true, Finding::unmoved}}},
        // A late answer still shows the dial as sent before the operator turned it.
        {"in doubt, a stale answer as sent, then the operator's dial",
         {{sent, true, Finding::readAgain},
          {145901000, true, Finding::readAgain},
          {145901000, true, Finding::retuned}}},
        {"in doubt, two reads that differ",
         {{145901000, true, Finding::readAgain},
          {145902000, true, Finding::readAgain},
          {145902000, true, Finding::retuned}}},
        {"in doubt, then a read without a fault",
         {{145901000, true, Finding::readAgain}, {145903000, false, Finding::retuned}}},
        {"a read without a fault between two in doubt",
         {{145901000, true, Finding::readAgain},
          {145901000, false, Finding::retuned},
          {145901000, true, Finding::readAgain}}},
        {"in doubt, another band, twice",
         {{29000000, true, Finding::readAgain}, {29000000, true, Finding::lost}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialCheck check;
        for (const Read& read : c.reads) {
            EXPECT_EQ(check.judge(read.hz, sent, read.inDoubt), read.finding) << read.hz;
        }
    }
}

// The radio still shows what a read found before the last command: that command never reached
// it, and the dial is no retune; a single such read in doubt may be a late answer and decides
// nothing.
TEST(DialCheckTest, DialFoundTwiceWhereTheLastReadFoundItIsACommandLost) {
    DialCheck check;
    ASSERT_EQ(check.judge(sent, sent, false), Finding::unmoved);
    EXPECT_EQ(check.judge(sent, 145900500, true), Finding::readAgain);
    EXPECT_EQ(check.judge(sent, 145900500, true), Finding::lost);
    EXPECT_EQ(check.judge(sent, 145900500, false), Finding::retuned);
}

// Answers late by a few reads show a dial found before the latest: no retune either.
TEST(DialCheckTest, DialFoundTwiceWhereAnEarlierReadFoundItIsNoRetune) {
    DialCheck check;
    for (const int32_t hz : {sent, 145900090, 145900180}) {
        ASSERT_EQ(check.judge(hz, hz, false), Finding::unmoved);
    }
    EXPECT_EQ(check.judge(sent, 145900270, true), Finding::readAgain);
    EXPECT_EQ(check.judge(sent, 145900270, true), Finding::lost);
}

TEST(DialCheckTest, BandsOfTheDials) {
    EXPECT_EQ(DialCheck::bandOf(29500000.0), 0);
    EXPECT_EQ(DialCheck::bandOf(145900000.0), 1);
    EXPECT_EQ(DialCheck::bandOf(435000000.0), 2);
    EXPECT_EQ(DialCheck::bandOf(1296000000.0), 3);
}

} // namespace
