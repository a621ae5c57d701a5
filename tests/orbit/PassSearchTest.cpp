// The pass search against a scan of the elevation second by second: the highest point of a long
// pass with two peaks, passes shorter than the search's step, and a pass already up at the start.
#include "orbit/SatelliteSky.h"
#include "elements/TwoLineElements.h"
#include "orbit/UtcTime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using orbit::Pass;
using orbit::PropagationError;
using orbit::SatelliteSky;

// Checks the pass search against the elevation that the same sky object gives at single moments.
// Element sets come from the example file by name, times from UTC text, and a SatelliteSky joins a
// set with a station. A search returns a pass or nothing and reports propagation trouble in a
// separate error, so the tests look at both. Several tests first find a whole pass from the
// horizon up and then derive a harder search from its times and height.
orbit::TwoLineElements exampleSet(const char* name) {
    std::ifstream in(std::string(QUINT_SOURCE_DIR) + "/examples/amateur.tle");
    std::ostringstream text;
    text << in.rdbuf();
    orbit::TwoLineElements elements;
    // A fatal assertion cannot be used in a function that returns a value. After a failure here
    // the test goes on with whatever the set then holds, so later failures may only be
    // consequences.
    EXPECT_EQ(orbit::findElements(text.str(), name, elements).outcome,
              orbit::ElementSearch::Outcome::found)
        << name;
    return elements;
}

double utc(const char* text) {
    double seconds = 0;
    EXPECT_TRUE(orbit::parseUtc(text, seconds)) << text;
    return seconds;
}

struct Highest {
    double t = 0;
    double elevation = -90;
};

// Samples at whole seconds from the start of the range, so the true top can lie between two
// samples and the result slightly below it. Of equal heights the earliest is kept.
Highest scanHighest(SatelliteSky& sky, double from, double to) {
    Highest best;
    for (double t = from; t <= to; t += 1.0) {
        const double elevation = sky.at(t).look.elevation;
        if (elevation > best.elevation) {
            best = {t, elevation};
        }
    }
    return best;
}

TEST(PassSearch, TheCulminationIsTheHighestOfAllPeaks) {
    struct Case {
        const char* satellite;
        orbit::Station station;
    };
    // Long deep-space passes whose elevation rises, falls and rises again before setting.
    const Case cases[] = {
        {"GTO-1", {51.56, 3.0, 20}},
        {"MOLNIYA 1-91", {0.0, -78.45, 2800}},
        {"ISS (ZARYA)", {52.2, 0.12, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.satellite);
        SatelliteSky sky(exampleSet(c.satellite), c.station, 0.0);
        const double start = utc("2026-12-22T00:00:00Z");
        const double until = start + 48 * 3600.0;
        int passes = 0;
        // Walks through 48 hours pass by pass. Starting again one second after a set keeps the
        // same pass from being found twice. The error is checked before the empty result, so a
        // failed propagation is not mistaken for the end of the passes.
        for (double from = start; from < until;) {
            PropagationError error = PropagationError::none;
            const std::optional<Pass> pass = sky.nextPass(from, until, 0.0, error);
            ASSERT_EQ(error, PropagationError::none);
            if (!pass) {
                break;
            }
            ++passes;
            const Highest highest = scanHighest(sky, pass->rise, pass->set);
            // The scan may fall a second beside the top of a fast pass.
            EXPECT_NEAR(pass->maxElevation, highest.elevation, 0.005)
                << "pass rising " << orbit::formatUtc(pass->rise);
            from = pass->set + 1.0;
        }
        // Without this, a search that found nothing would leave the loop at once and the case
        // would succeed.
        EXPECT_GE(passes, 2);
    }
}

TEST(PassSearch, TheTwoPeakPassOfTheGtoCulminatesAtItsSecondPeak) {
    SatelliteSky sky(exampleSet("GTO-1"), {51.56, 3.0, 20}, 0.0);
    PropagationError error = PropagationError::none;
    const std::optional<Pass> pass =
        sky.nextPass(utc("2026-12-23T00:00:00Z"), utc("2026-12-24T00:00:00Z"), 0.0, error);
    ASSERT_TRUE(pass);
    // The first peak, near 30 degrees at 13:17, is the lower one.
    EXPECT_GT(sky.at(utc("2026-12-23T13:17:00Z")).look.elevation, 30.0);
    // The first 16 characters reach to the minute, so the seconds are free. A search that stopped
    // at the first descent would report the peak near 13:17 instead, three hours early and over
    // ten degrees too low.
    EXPECT_EQ(orbit::formatUtc(pass->culmination).substr(0, 16), "2026-12-23T16:21");
    EXPECT_NEAR(pass->maxElevation, 42.9, 0.05);
}

TEST(PassSearch, PassesShorterThanTheStepAreFound) {
    SatelliteSky sky(exampleSet("ISS (ZARYA)"), {52.2, 0.12, 20}, 0.0);
    const double start = utc("2026-12-22T06:00:00Z");
    PropagationError error = PropagationError::none;
    const std::optional<Pass> full = sky.nextPass(start, start + 7200.0, 0.0, error);
    ASSERT_TRUE(full);
    // Just under the top, the pass lasts a few seconds; above it there is none.
    for (const double below : {0.5, 0.01}) {
        SCOPED_TRACE(below);
        const std::optional<Pass> brief =
            sky.nextPass(start, start + 7200.0, full->maxElevation - below, error);
        ASSERT_TRUE(brief);
        EXPECT_LT(brief->set - brief->rise, 20.0);
        EXPECT_LT(brief->rise, brief->culmination);
        EXPECT_LT(brief->culmination, brief->set);
        // The limit moves rise and set but not the top, so both searches must agree on it.
        EXPECT_NEAR(brief->culmination, full->culmination, 1.0);
        EXPECT_FALSE(brief->upAtStart);
    }
    // The window ends with the set of the known pass, so that a later and higher one cannot answer
    // the search.
    EXPECT_FALSE(sky.nextPass(start, full->set, full->maxElevation + 0.01, error));
    EXPECT_EQ(error, PropagationError::none);
}

TEST(PassSearch, APassUnderWayAtTheStartIsMarked) {
    SatelliteSky sky(exampleSet("ISS (ZARYA)"), {52.2, 0.12, 20}, 0.0);
    const double start = utc("2026-12-22T06:00:00Z");
    PropagationError error = PropagationError::none;
    const std::optional<Pass> full = sky.nextPass(start, start + 7200.0, 0.0, error);
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->upAtStart);
    // Halfway between rise and top the satellite is already up and its highest point is still
    // ahead, so the height must match that of the full pass.
    const double middle = 0.5 * (full->rise + full->culmination);
    const std::optional<Pass> joined = sky.nextPass(middle, start + 7200.0, 0.0, error);
    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->upAtStart);
    // The rise is the start time itself, not a computed crossing, hence the exact comparison. The
    // set is searched for from a different start and may differ slightly.
    EXPECT_EQ(joined->rise, middle);
    EXPECT_NEAR(joined->set, full->set, 0.1);
    EXPECT_NEAR(joined->maxElevation, full->maxElevation, 0.001);
}

} // namespace
