// Element files in every form they are published in: the same satellite read alike from each,
// found by name or number, and each fault named by its line, or its field and satellite.
#include "elements/ElementFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orbit::ElementLookup;
using orbit::TwoLineElements;

// Writes one satellite's mean elements as JSON, CSV, XML and two-line text and checks what
// findSatellite makes of them. The two lines here are the reference whose parsed values the other
// forms must reproduce. The JSON is built from a table in which one field can be replaced or
// dropped, so a faulty message differs from a good one in a single value. A lookup reports through
// its result and fills the caller's element set, which a refusal must leave as it was.
const std::string line1 = "1 25544U 98067A   26355.41666667  .00012000  00000-0  21500-3 0  9997";
const std::string line2 = "2 25544  51.6390 112.4500 0006120  75.3000 284.8800 15.50123456590122";

// The same set as a message, with `field` set to `value` ("" leaves it out).
std::string json(const std::string& field = "", const std::string& value = "") {
    // The values are raw JSON text, so strings bring their own quotes. That lets a case pass a
    // bare null, or a number in quotes.
    const std::pair<const char*, const char*> fields[] = {
        {"OBJECT_NAME", "\"ISS (ZARYA)\""},
        {"OBJECT_ID", "\"1998-067A\""},
        {"EPOCH", "\"2026-12-21T10:00:00.000288\""},
        {"MEAN_MOTION", "15.50123456"},
        {"ECCENTRICITY", ".000612"},
        {"INCLINATION", "51.639"},
        {"RA_OF_ASC_NODE", "112.45"},
        {"ARG_OF_PERICENTER", "75.3"},
        {"MEAN_ANOMALY", "284.88"},
        {"EPHEMERIS_TYPE", "0"},
        {"CLASSIFICATION_TYPE", "\"U\""},
        {"NORAD_CAT_ID", "25544"},
        {"ELEMENT_SET_NO", "999"},
        {"REV_AT_EPOCH", "59012"},
        {"BSTAR", "2.15E-4"},
        {"MEAN_MOTION_DOT", "0.00012"},
        {"MEAN_MOTION_DDOT", "0"},
    };
    std::string text = "[{\"OBJECT_NAME\":\"AO-07\",\"NORAD_CAT_ID\":7530},\n{";
    for (const auto& [name, defaultValue] : fields) {
        const std::string v = name == field ? value : defaultValue;
        if (!v.empty()) {
            // The comma is left out just after the opening brace, so the text stays valid JSON
            // even when the first field is dropped.
            text += std::string(text.back() == '{' ? "" : ",") + "\"" + name + "\":" + v;
        }
    }
    return text + "}]\n";
}

// BSTAR is spelled differently in each form but has one value: .215E-3 here, 2.15E-4 in the JSON,
// and 21500-3 in the two-line set, which means 0.21500 times ten to the -3.
std::string csv() {
    return "OBJECT_NAME,NORAD_CAT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,"
           "ARG_OF_PERICENTER,MEAN_ANOMALY,BSTAR,MEAN_MOTION_DOT,MEAN_MOTION_DDOT\r\n"
           "\"ISS (ZARYA)\",25544,2026-12-21T10:00:00.000288,15.50123456,.000612,51.639,112.45,"
           "75.3,284.88,.215E-3,.00012,0\r\n";
}

std::string xml() {
    return "<?xml version=\"1.0\"?>\n<ndm><!-- today's set -->\n<omm><body><segment><metadata>"
           "<OBJECT_NAME>ISS &#40;ZARYA)</OBJECT_NAME></metadata><data><meanElements>"
           "<EPOCH>2026-12-21T10:00:00.000288</EPOCH><MEAN_MOTION>15.50123456</MEAN_MOTION>"
           "<ECCENTRICITY>.000612</ECCENTRICITY><INCLINATION>51.639</INCLINATION>"
           "<RA_OF_ASC_NODE>112.45</RA_OF_ASC_NODE><ARG_OF_PERICENTER>75.3</ARG_OF_PERICENTER>"
           "<MEAN_ANOMALY>284.88</MEAN_ANOMALY></meanElements><tleParameters>"
           "<NORAD_CAT_ID>25544</NORAD_CAT_ID><BSTAR>.215E-3</BSTAR>"
           "<MEAN_MOTION_DOT>.00012</MEAN_MOTION_DOT><MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT>"
           "</tleParameters></data></segment></body></omm>\n</ndm>\n";
}

TEST(ElementFile, EveryFormGivesTheSameElementsByNameAndByNumber) {
    TwoLineElements expected;
    ASSERT_TRUE(
        orbit::findSatellite("ISS (ZARYA)\n" + line1 + "\n" + line2 + "\n", "iss (zarya)", expected)
            .found);
    // The fourth file starts with a UTF-8 byte order mark, which must be skipped before the form
    // is recognised.
    const std::string files[] = {json(), csv(), xml(), "\xEF\xBB\xBF" + json(),
                                 // Two-line sets: no name lines.
                                 line1 + "\n" + line2 + "\n"};
    for (const std::string& file : files) {
        SCOPED_TRACE(file.substr(0, 40));
        for (const char* wanted : {"ISS (ZARYA)", "25544"}) {
            TwoLineElements e;
            const ElementLookup lookup = orbit::findSatellite(file, wanted, e);
            // The bare two-line set holds no name to match, so asking for it by name must fail
            // while the number still works. Its name then falls back to the catalog number as
            // text.
            if (file[0] == '1' && wanted[0] == 'I') {
                EXPECT_FALSE(lookup.found);
                continue;
            }
            ASSERT_TRUE(lookup.found) << lookup.problem;
            EXPECT_EQ(e.name, file[0] == '1' ? "25544" : "ISS (ZARYA)");
            EXPECT_EQ(e.catalogNumber, 25544u);
            // Day 355.41666667 is 21 December, and .41666667 of 86400 seconds is 36000.000288,
            // hence 10:00:00.000288 in the other forms. The tolerance is about a microsecond, a
            // few rounding steps of a double near 28000 days.
            EXPECT_NEAR(orbit::epochDays1950(e), orbit::epochDays1950(expected), 1e-11);
            EXPECT_DOUBLE_EQ(e.meanMotion, expected.meanMotion);
            EXPECT_DOUBLE_EQ(e.eccentricity, expected.eccentricity);
            EXPECT_DOUBLE_EQ(e.inclination, expected.inclination);
            EXPECT_DOUBLE_EQ(e.node, expected.node);
            EXPECT_DOUBLE_EQ(e.argumentOfPerigee, expected.argumentOfPerigee);
            EXPECT_DOUBLE_EQ(e.meanAnomaly, expected.meanAnomaly);
            EXPECT_DOUBLE_EQ(e.bstar, expected.bstar);
            EXPECT_DOUBLE_EQ(e.ndot, expected.ndot);
        }
    }
}

TEST(ElementFile, MessagesAreReadAsPublished) {
    TwoLineElements e;
    // Numbers as strings, a catalog number of nine digits, escapes in the name.
    std::string file = json("NORAD_CAT_ID", "\"270012345\"");
    // The 11 is the length of the name being replaced. The doubled backslashes leave the escapes
    // in the file for the JSON reader to decode, including \/ for a plain slash.
    file.replace(file.find("ISS (ZARYA)"), 11, "ISS \\u0028ZARYA\\u0029\\/A");
    ASSERT_TRUE(orbit::findSatellite(file, "270012345", e).found);
    EXPECT_EQ(e.catalogNumber, 270012345u);
    EXPECT_EQ(e.name, "ISS (ZARYA)/A");
    ASSERT_TRUE(
        orbit::findSatellite(json("EPOCH", "\"2024-02-29T23:59:59.5Z\""), "25544", e).found);
    EXPECT_EQ(e.epochYear, 2024);
    // Days count from 1, so 29 February is 31 + 29 = 60, and 23:59:59.5 adds 86399.5 seconds of
    // that day.
    EXPECT_DOUBLE_EQ(e.epochDay, 60.0 + 86399.5 / 86400.0);
    // The other satellites of the file may lack what this one needs.
    ASSERT_TRUE(orbit::findSatellite(json(), "ISS (ZARYA)", e).found);
    // A name must match in full; the beginning of one is not enough.
    EXPECT_FALSE(orbit::findSatellite(json(), "ISS", e).found);
}

TEST(ElementFile, FaultsNameTheFieldAndSatelliteOrTheLine) {
    struct Case {
        std::string file;
        int line;
        const char* problem;
    };
    // The cut falls after the digits of the last element, so the value looks complete and the
    // missing end tag is what must be noticed.
    std::string unterminated = xml();
    unterminated.resize(unterminated.find("</MEAN_ANOMALY>"));
    const std::string longLine1 = line1 + std::string(100000, ' ');
    const Case cases[] = {
        {json("MEAN_MOTION"), 0, "ISS (ZARYA): MEAN_MOTION is missing"},
        {json("MEAN_MOTION", "null"), 0, "ISS (ZARYA): MEAN_MOTION is missing"},
        {json("BSTAR", "\"0.2x\""), 0, "ISS (ZARYA): BSTAR is no number"},
        {json("INCLINATION", "180.5"), 0, "ISS (ZARYA): INCLINATION is out of range"},
        {json("MEAN_MOTION", "0"), 0, "ISS (ZARYA): MEAN_MOTION is out of range"},
        {json("ECCENTRICITY", "1.0"), 0, "ISS (ZARYA): ECCENTRICITY is out of range"},
        {json("EPOCH", "\"2026-02-29T00:00:00\""), 0,
         "ISS (ZARYA): EPOCH is no time like 2026-12-21T12:00:00.000000"},
        {json("NORAD_CAT_ID", "\"1234567890\""), 0,
         "ISS (ZARYA): NORAD_CAT_ID is no catalog number"},
        {json().substr(0, 200), 2, "malformed JSON"},
        {"[{\"OBJECT_NAME\":\"ISS (ZARYA)\" \"NORAD_CAT_ID\":1}]", 1, "malformed JSON"},
        {"[" + std::string(100000, '[') + "]", 1, "malformed JSON"},
        {csv() + "\"ISS,25544\r\n", 3, "malformed CSV"},
        {csv() + "ISS,25544\r\n", 3, "malformed CSV"},
        {unterminated, 3, "malformed XML"},
        {"CCSDS_OMM_VERS = 2.0\nOBJECT_NAME = ISS (ZARYA)\n", 0,
         "mean elements in KVN are not read; fetch them as JSON, CSV or XML"},
        {"ISS (ZARYA)\n" + longLine1 + "\n" + line2 + "\n", 2, "bad line length in element line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        TwoLineElements e;
        // A value that none of the cases contains, so a write to the elements before the refusal
        // would show.
        e.meanMotion = 7.0;
        const ElementLookup lookup = orbit::findSatellite(c.file, "ISS (ZARYA)", e);
        EXPECT_FALSE(lookup.found);
        EXPECT_EQ(lookup.lineNumber, c.line);
        EXPECT_EQ(lookup.problem, c.problem);
        EXPECT_EQ(e.meanMotion, 7.0) << "a refused satellite leaves the elements alone";
    }
}

} // namespace
