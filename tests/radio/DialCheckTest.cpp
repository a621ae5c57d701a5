// Whether a dial read back is the operator's: at once without a fault; after noise the dial as
// sent at once and a moved one once a second read agrees; after a time-out no read counts until a
// second one agrees; never when the radio only lost what it was sent.
#include "radio/DialCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Finding = DialCheck::Finding;
using Doubt = DialCheck::Doubt;

constexpr Doubt none = Doubt::none;
constexpr Doubt noise = Doubt::noise;
constexpr Doubt late = Doubt::timedOut;

struct Read {
    int32_t hz;
    Doubt doubt;
    Finding finding;
};

struct Case {
    const char* what;
    std::vector<Read> reads; // each against the dial last sent, 145.9 MHz
};

constexpr int32_t sent = 145900000;

TEST(DialCheckTest, FaultFreeReadCountsAtOnceAndInDoubtOnceASecondReadAgrees) {
    const Case cases[] = {
        {"fault-free, moved", {{145901000, none, Finding::retuned}}},
        {"fault-free, another band", {{435000000, none, Finding::retuned}}},
        {"fault-free, where it was sent", {{sent, none, Finding::unmoved}}},
        {"after noise, where it was sent", {{sent, noise, Finding::unmoved}}},
        {"after noise, moved, found twice",
         {{145901000, noise, Finding::readAgain}, {145901000, noise, Finding::retuned}}},
        {"after noise, moved, then the dial as sent",
         {{145901000, noise, Finding::readAgain}, {sent, noise, Finding::unmoved}}},
        {"after noise, another band, twice",
         {{29000000, noise, Finding::readAgain}, {29000000, noise, Finding::lost}}},
        {"after a time-out, found twice",
         {{145901000, late, Finding::readAgain}, {145901000, late, Finding::retuned}}},
        {"after a time-out, where it was sent, twice",
         {{sent, late, Finding::readAgain}, {sent, late, Finding::unmoved}}},
        // Two reads as sent after one that found the dial moved may be answers late by two:
        // only a pair read after them counts.
        {"after a time-out, an old answer, then the dial as sent",
         {{145901000, late, Finding::readAgain},
          {sent, late, Finding::readAgain},
          {sent, late, Finding::readAgain},
          {sent, late, Finding::readAgain},
          {sent, late, Finding::unmoved}}},
        {"after a time-out, the operator's dial, then two answers late by two reads",
         {{145901000, late, Finding::readAgain},
          {sent, late, Finding::readAgain},
          {sent, late, Finding::readAgain},
          {145901000, late, Finding::readAgain},
          {145901000, late, Finding::retuned}}},
        // A late answer still shows the dial as sent before the operator turned it.
        {"after a time-out, a stale answer as sent, then the operator's dial",
         {{sent, late, Finding::readAgain},
          {145901000, late, Finding::readAgain},
          {145901000, late, Finding::retuned}}},
        {"a stale answer as sent, then the operator's dial after noise alone",
         {{sent, late, Finding::readAgain},
          {145901000, noise, Finding::readAgain},
          {145901000, noise, Finding::retuned}}},
        {"after a time-out, two reads that differ",
         {{145901000, late, Finding::readAgain},
          {145902000, late, Finding::readAgain},
          {145902000, late, Finding::retuned}}},
        {"after a time-out, then a read without a fault",
         {{145901000, late, Finding::readAgain}, {145903000, none, Finding::retuned}}},
        {"a read without a fault between two after a time-out",
         {{145901000, late, Finding::readAgain},
          {145901000, none, Finding::retuned},
          {145901000, late, Finding::readAgain}}},
        {"after a time-out, another band, twice",
         {{29000000, late, Finding::readAgain}, {29000000, late, Finding::lost}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialCheck check;
        for (const Read& read : c.reads) {
            EXPECT_EQ(check.judge(read.hz, sent, read.doubt), read.finding) << read.hz;
        }
    }
}

// The radio still shows what a read found before the last command: that command never reached
// it, and the dial is no retune; a single such read in doubt may be a late answer and decides
// nothing.
TEST(DialCheckTest, DialFoundTwiceWhereTheLastReadFoundItIsACommandLost) {
    DialCheck check;
    ASSERT_EQ(check.judge(sent, sent, none), Finding::unmoved);
    EXPECT_EQ(check.judge(sent, 145900500, late), Finding::readAgain);
    EXPECT_EQ(check.judge(sent, 145900500, late), Finding::lost);
    EXPECT_EQ(check.judge(sent, 145900500, none), Finding::retuned);
}

// Answers late by a few reads show a dial found before the latest: no retune either.
TEST(DialCheckTest, DialFoundTwiceWhereAnEarlierReadFoundItIsNoRetune) {
    DialCheck check;
    for (const int32_t hz : {sent, 145900090, 145900180}) {
        ASSERT_EQ(check.judge(hz, hz, none), Finding::unmoved);
    }
    EXPECT_EQ(check.judge(sent, 145900270, late), Finding::readAgain);
    EXPECT_EQ(check.judge(sent, 145900270, late), Finding::lost);
}

TEST(DialCheckTest, BandsOfTheDials) {
    EXPECT_EQ(DialCheck::bandOf(29500000.0), 0);
    EXPECT_EQ(DialCheck::bandOf(145900000.0), 1);
    EXPECT_EQ(DialCheck::bandOf(435000000.0), 2);
    EXPECT_EQ(DialCheck::bandOf(1296000000.0), 3);
}

} // namespace
