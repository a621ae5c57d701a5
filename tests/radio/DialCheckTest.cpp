// Whether a dial read back is the operator's: at once without a fault, on a second read that
// agrees while in doubt, never when the radio only lost what it was sent.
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

TEST(DialCheckTest, MovedDialIsTheOperatorsAtOnceOrOnceASecondReadAgreesInDoubt) {
    const Case cases[] = {
        {"fault-free, moved", {{145901000, false, Finding::retuned}}},
        {"fault-free, another band", {{435000000, false, Finding::retuned}}},
        {"where it was sent", {{sent, true, Finding::unmoved}}},
        {"in doubt, found twice",
         {{145901000, true, Finding::readAgain}, {145901000, true, Finding::retuned}}},
        {"in doubt, an old answer, then the dial as sent",
         {{145901000, true, Finding::readAgain}, {sent, true, Finding::unmoved}}},
        {"in doubt, two reads that differ",
         {{145901000, true, Finding::readAgain},
          {145902000, true, Finding::readAgain},
          {145902000, true, Finding::retuned}}},
        {"in doubt, then a read without a fault",
         {{145901000, true, Finding::readAgain}, {145903000, false, Finding::retuned}}},
        {"in doubt, another band", {{29000000, true, Finding::lost}}},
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
// it, and the dial is no retune.
TEST(DialCheckTest, DialStillWhereTheLastReadFoundItIsACommandLost) {
    DialCheck check;
    ASSERT_EQ(check.judge(sent, sent, false), Finding::unmoved);
    EXPECT_EQ(check.judge(sent, 145900500, true), Finding::lost);
    EXPECT_EQ(check.judge(sent, 145900500, false), Finding::retuned);
}

TEST(DialCheckTest, BandsOfTheDials) {
    EXPECT_EQ(DialCheck::bandOf(29500000.0), 0);
    EXPECT_EQ(DialCheck::bandOf(145900000.0), 1);
    EXPECT_EQ(DialCheck::bandOf(435000000.0), 2);
    EXPECT_EQ(DialCheck::bandOf(1296000000.0), 3);
}

} // namespace
