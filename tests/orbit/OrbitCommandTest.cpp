// The orbit commands as an operator runs them: predict's table, and every refusal of bad input
// with a message that names the option, the file's line and field, or the propagator's error.
#include "orbit/OrbitCommand.h"

#include "pc/host/ScratchContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs whole command lines within the test process and compares exit status, printed table and
// error text. The fixture puts the example element set among the scratch files before a test body
// starts, and run turns an argument list into a call with a fixed present time, so results do not
// depend on the day of the run. Output and errors collect in the scratch context, and taking them
// empties it. A test with several runs therefore has to take the text of one before starting the
// next.
std::string exampleElements() {
    std::ifstream in(std::string(QUINT_SOURCE_DIR) + "/examples/amateur.tle");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// 2026-12-22T00:00:00Z, a few days after the example set's epochs.
constexpr double now = 1797897600.0;

class OrbitCommand : public ::testing::Test {
protected:
    void SetUp() override { scratch.writeFile("amateur.tle", exampleElements()); }

    // The list is taken by value, so adding the program name leaves the caller's list as it was.
    // No null pointer follows the last argument, so the command has to go by the count.
    int run(std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "orbitdrv");
        return runOrbitCommand(static_cast<int>(arguments.size()), arguments.data(), now, nullptr);
    }
    // The list holds the pointers it is given and copies no text, so the station and satellite
    // strings must live until run returns. One minute in steps of 30 seconds gives three rows,
    // because the end time is included.
    std::vector<const char*> predictFrom(const char* station,
                                         const char* satellite = "ISS (ZARYA)") {
        return {"predict",
                "--tle",
                "amateur.tle",
                "--sat",
                satellite,
                "--station",
                station,
                "--start",
                "2026-12-22T06:55:00Z",
                "--end",
                "2026-12-22T06:56:00Z",
                "--step",
                "30"};
    }

    pc::host::ScratchContext scratch;
};

TEST_F(OrbitCommand, PredictPrintsTheHeaderAndOneLinePerStep) {
    ASSERT_EQ(run(predictFrom("52.2,0.12,20")), 0);
    const std::string out = scratch.takeOutput();
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "time,azimuth,elevation,range_km,range_rate_km_s");
    std::vector<std::string> times;
    while (std::getline(lines, line)) {
        times.push_back(line.substr(0, line.find(',')));
        // 3 decimals for the angles and the range, 6 for the range rate.
        const size_t last = line.rfind(',');
        // The distance from the last point to the end of the line counts the point itself, so six
        // decimals make 7.
        EXPECT_EQ(line.size() - line.rfind('.'), 7u) << line;
        EXPECT_EQ(line.rfind('.', last) - line.rfind(',', last - 1), 4u) << line;
    }
    EXPECT_EQ(times, (std::vector<std::string>{"2026-12-22T06:55:00Z", "2026-12-22T06:55:30Z",
                                               "2026-12-22T06:56:00Z"}));
    EXPECT_EQ(scratch.takeErrorOutput(), "");
}

TEST_F(OrbitCommand, StationsAtThePolesAndOnTheDateLineAreLookedFrom) {
    // At a pole the meridians meet and the cosine of the latitude goes to zero, where a careless
    // division would give nan. The other two stations lie on longitudes 180 and -180, the ends of
    // the accepted range.
    for (const char* station : {"90,0,0", "-90,45,0", "-45,180,0", "0,-180,8000"}) {
        SCOPED_TRACE(station);
        ASSERT_EQ(run(predictFrom(station)), 0);
        const std::string out = scratch.takeOutput();
        EXPECT_EQ(out.find("nan"), std::string::npos) << out;
        // Four line ends are the header and three rows, so no step was left out.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4);
    }
    // Both sides of the date line are the same place.
    run(predictFrom("-45,180,0"));
    const std::string east = scratch.takeOutput();
    run(predictFrom("-45,-180,0"));
    // The text is compared whole, so the two longitudes must agree to the last printed digit.
    EXPECT_EQ(scratch.takeOutput(), east);
}

TEST_F(OrbitCommand, BadInputIsRefusedWithAMessageNamingIt) {
    scratch.writeFile("bad.tle",
                      "ISS\n"
                      "1 25544U 98067A   26355.50000000  .00012000  00000-0  21500-3 0  9990\n"
                      "2 25544  51.6390 112.4500 0006120  75.3000 284.8800 15.50123456590121\n");
    struct Case {
        std::vector<const char*> arguments;
        const char* message;
    };
    // Each case breaks one thing the message must name. The doubled --tle comes without --sat and
    // --station, so repeats have to be caught before missing options are. The nan is there because
    // it compares false with both limits, and a test for "below 0 or above 744" would let it pass.
    // The last case has valid options and fails later, as the fixture writes no quint.cfg.
    const Case cases[] = {
        {{"predict", "--tle", "amateur.tle", "--sat", "NOSUCH", "--station", "0,0,0", "--start",
          "2026-12-22T00:00:00Z", "--end", "2026-12-22T00:00:00Z", "--step", "1"},
         "orbitdrv: amateur.tle: no satellite named \"NOSUCH\"\n"},
        {{"predict", "--tle", "bad.tle", "--sat", "iss", "--station", "0,0,0", "--start",
          "2026-12-22T00:00:00Z", "--end", "2026-12-22T00:00:00Z", "--step", "1"},
         "orbitdrv: bad.tle line 3: bad checksum in element line 2\n"},
        {{"passes", "--tle", "missing.tle", "--sat", "ISS", "--station", "0,0,0"},
         "orbitdrv: missing.tle: File not found\n"},
        {{"passes", "--tle", "amateur.tle", "--sat", "SO-50", "--station", "0,0,0", "--start",
          "2026-12-01T00:00:00Z"},
         "orbitdrv: --start: 2026-12-01T00:00:00Z is before the epoch of the elements of SO-50, "
         "2026-12-21T09:00:00Z\n"},
        {{"passes", "--tle", "amateur.tle", "--sat", "SO-50", "--station", "90.5,0,0"},
         "orbitdrv: --station: \"90.5,0,0\" is not LAT,LON,HEIGHT (degrees -90 to 90, degrees "
         "east -180 to 180, metres above the ellipsoid)\n"},
        {{"passes", "--tle", "amateur.tle", "--sat", "SO-50", "--station", "10,20"},
         "orbitdrv: --station: \"10,20\" is not LAT,LON,HEIGHT (degrees -90 to 90, degrees east "
         "-180 to 180, metres above the ellipsoid)\n"},
        {{"passes", "--tle", "amateur.tle", "--sat", "SO-50", "--station", "1,2,3", "--hours",
          "nan"},
         "orbitdrv: --hours: \"nan\" is not a number from 0 to 744\n"},
        {{"passes", "--tle", "amateur.tle", "--station", "1,2,3"},
         "orbitdrv: --sat: the option is required\n"},
        {{"passes", "--tle", "amateur.tle", "--sat", "SO-50", "--station", "1,2,3", "--step", "5"},
         "orbitdrv: unknown option \"--step\"\n"},
        {{"passes", "--tle", "amateur.tle", "--tle", "amateur.tle"},
         "orbitdrv: --tle: given twice\n"},
        {{"predict", "--tle", "amateur.tle", "--sat", "SO-50", "--station", "1,2,3", "--start",
          "2026-12-22T00:00:00Z", "--end", "2026-12-21T23:59:59Z", "--step", "1"},
         "orbitdrv: --end: before --start\n"},
        {{"predict", "--tle", "amateur.tle", "--sat", "SO-50", "--station", "1,2,3", "--start",
          "2026-12-22T00:00:00", "--end", "2026-12-22T00:00:00Z", "--step", "1"},
         "orbitdrv: --start: \"2026-12-22T00:00:00\" is not a UTC time like "
         "2026-12-22T16:00:00Z\n"},
        {{"track", "--tle", "amateur.tle", "--sat", "SO-50", "--station", "1,2,3", "--clock",
          "2026-12-22T00:00:00Z,0"},
         "orbitdrv: --clock: \"2026-12-22T00:00:00Z,0\" is not START[,RATE] (a UTC time, a rate "
         "from 0.001 to 1000)\n"},
        {{"track", "--tle", "amateur.tle", "--sat", "SO-50", "--station", "1,2,3", "--lead", "-1"},
         "orbitdrv: --lead: \"-1\" is not a number from 0 to 10\n"},
        {{"track", "--tle", "amateur.tle", "--sat", "SO-50", "--station", "1,2,3"},
         "orbitdrv: quint.cfg has no usable section for SO-50 (quint verify tells more)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run(c.arguments), 1);
        const std::string errors = scratch.takeErrorOutput();
        // Compares the first line with its line end, leaving room for further text after it.
        // Without a line end, npos + 1 wraps to 0 and the empty text fails the comparison.
        EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), c.message);
        // The table's header begins with "time,", so this shows that a refusal comes before
        // printing starts.
        EXPECT_EQ(scratch.takeOutput().find("time,"), std::string::npos);
    }
}

TEST_F(OrbitCommand, ElementsLongPastTheirEpochAreWarnedOf) {
    // Eighteen months on: the predictions go on, a warning says how old they are.
    ASSERT_EQ(
        run({"predict", "--elements", "amateur.tle", "--sat", "25544", "--station", "52.2,0.12,20",
             "--start", "2028-06-21T12:00:00Z", "--end", "2028-06-21T12:00:00Z", "--step", "1"}),
        0);
    // From 21 December 2026 to 21 June 2028 is 365 + 183 = 548 days. This run also uses --elements
    // in place of --tle and picks the satellite by its number.
    EXPECT_EQ(scratch.takeErrorOutput(),
              "orbitdrv: warning: the elements of ISS (ZARYA) are 548.0 days old at "
              "2028-06-21T12:00:00Z; what follows may be far off\n");
    const std::string table = scratch.takeOutput();
    // Start and end are equal, which still gives one row below the header.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2);
    // QO-100 is geostationary and stays below the horizon of this station. Finding no pass is a
    // valid answer, so the status is 0, and the age of the elements is mentioned as a possible
    // cause.
    ASSERT_EQ(run({"passes", "--tle", "amateur.tle", "--sat", "QO-100", "--station", "60,-100,0",
                   "--start", "2028-06-21T12:00:00Z", "--hours", "1"}),
              0);
    EXPECT_EQ(scratch.takeErrorOutput(),
              "orbitdrv: warning: the elements of QO-100 are 548.2 days old at "
              "2028-06-21T12:00:00Z; what follows may be far off\n"
              "orbitdrv: no pass of QO-100 found with elements 548.2 days old\n");
    // A week is no warning.
    ASSERT_EQ(run({"passes", "--tle", "amateur.tle", "--sat", "QO-100", "--station", "60,-100,0",
                   "--start", "2026-12-28T06:00:00Z", "--hours", "1"}),
              0);
    // The same search with fresh elements is silent on the error stream, so the message about no
    // pass belongs to old elements.
    EXPECT_EQ(scratch.takeErrorOutput(), "");
}

TEST_F(OrbitCommand, ADecayedOrbitIsReportedNotPrinted) {
    // An element set far beyond its useful life: the orbit is inside the Earth by then.
    scratch.writeFile("decay.tle",
                      "MINOTAUR R/B\n"
                      "1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534\n"
                      "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938107086\n");
    EXPECT_EQ(
        run({"predict", "--tle", "decay.tle", "--sat", "minotaur r/b", "--station", "0,0,0",
             "--start", "2005-11-29T00:29:00Z", "--end", "2005-11-29T02:00:00Z", "--step", "300"}),
        1);
    const std::string out = scratch.takeOutput();
    // The failure at 01:24:00 is 55 minutes in, the twelfth step of 300 seconds. The 11 rows
    // before it and the header stay printed although the status is 1.
    EXPECT_GT(std::count(out.begin(), out.end(), '\n'), 5) << "lines up to the decay";
    EXPECT_EQ(scratch.takeErrorOutput(),
              "orbitdrv: MINOTAUR R/B at 2005-11-29T01:24:00Z: satellite decayed\n");
}

TEST_F(OrbitCommand, PassesListRiseCulminationAndSet) {
    ASSERT_EQ(
        run({"passes", "--tle", "amateur.tle", "--sat", "ISS (ZARYA)", "--station", "52.2,0.12,20",
             "--start", "2026-12-22T06:00:00Z", "--hours", "2", "--min-el", "10"}),
        0);
    std::istringstream lines(scratch.takeOutput());
    std::string header, pass, rest;
    std::getline(lines, header);
    std::getline(lines, pass);
    EXPECT_EQ(header, "rise,culmination,set,max_elevation,rise_azimuth,set_azimuth,up_at_start");
    // The pass that culminates high, rising in the west and setting in the east.
    char rise[21], top[21], set[21];
    double maxElevation, riseAzimuth, setAzimuth;
    // Stops the test unless six fields were read, since the variables below would otherwise be
    // used without a value. The seventh column is not looked at.
    ASSERT_EQ(std::sscanf(pass.c_str(), "%20[^,],%20[^,],%20[^,],%lf,%lf,%lf", rise, top, set,
                          &maxElevation, &riseAzimuth, &setAzimuth),
              6)
        << pass;
    // Times of this fixed width, with the year first, sort as text in the order they happen, so no
    // parsing is needed.
    EXPECT_LT(std::string(rise), std::string(top));
    EXPECT_LT(std::string(top), std::string(set));
    EXPECT_GT(maxElevation, 60.0);
    EXPECT_NEAR(riseAzimuth, 265.0, 15.0);
    EXPECT_NEAR(setAzimuth, 90.0, 15.0);
}

} // namespace
