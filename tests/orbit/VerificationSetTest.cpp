// The propagator against the published verification set: every state vector of the reference
// output within 1 mm and 1 mm/s, and the sets that end in an error end in the same one, at the
// step after their last reference line.
#include "orbit/Sgp4.h"
#include "elements/TwoLineElements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orbit::PropagationError;

const fs::path dataDir = QUINT_SGP4_DATA_DIR;

struct Case {
    std::string line1, line2;
    double start = 0;
    double step = 0;
};

struct Reference {
    uint32_t catalogNumber = 0;
    std::vector<std::array<double, 7>> rows; // minutes, position km, velocity km/s
};

std::vector<Case> readCases() {
    std::vector<Case> cases;
    std::ifstream in(dataDir / "SGP4-VER.TLE");
    std::string line1;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("1 ", 0) == 0) {
            line1 = line;
        } else if (line.rfind("2 ", 0) == 0) {
            // Past column 69: start, stop and step of the case, in minutes.
            std::istringstream times(line.substr(69));
            double start = 0, stop = 0, step = 0;
            times >> start >> stop >> step;
            cases.push_back({line1, line, start, step});
        }
    }
    return cases;
}

std::vector<Reference> readReferences() {
    std::vector<Reference> references;
    std::ifstream in(dataDir / "tcppver.out");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        if (line.find("xx") != std::string::npos) {
            references.emplace_back();
            fields >> references.back().catalogNumber;
            continue;
        }
        std::array<double, 7> row{};
        if (!references.empty() &&
            (fields >> row[0] >> row[1] >> row[2] >> row[3] >> row[4] >> row[5] >> row[6])) {
            references.back().rows.push_back(row);
        }
    }
    return references;
}

// The cases (catalog number, first minute) whose propagation ends in an error; one already
// fails at epoch.
const std::map<std::pair<uint32_t, double>, PropagationError> endsInError{
    {{22312, 54.2028672}, PropagationError::meanEccentricity},
    {{28350, 0.0}, PropagationError::meanEccentricity},
    {{28872, 0.0}, PropagationError::decayed},
    {{29141, 0.0}, PropagationError::decayed},
    {{33333, 0.0}, PropagationError::semiLatusRectum},
    {{33334, 0.0}, PropagationError::perturbedEccentricity},
    {{20413, 1844000.0}, PropagationError::decayed},
};

TEST(VerificationSet, EveryStateVectorAndEveryErrorEnd) {
    if (!fs::exists(dataDir / "SGP4-VER.TLE") || !fs::exists(dataDir / "tcppver.out")) {
        GTEST_SKIP() << "the verification set is not installed (python3-sgp4)";
    }
    const std::vector<Case> cases = readCases();
    const std::vector<Reference> references = readReferences();
    ASSERT_EQ(cases.size(), references.size());
    ASSERT_GE(cases.size(), 30u);

    int errorEnds = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        orbit::TwoLineElements elements;
        ASSERT_FALSE(orbit::parseElements(cases[i].line1, cases[i].line2, elements,
                                          orbit::Checksum::ignored))
            << cases[i].line1;
        const Reference& reference = references[i];
        ASSERT_EQ(elements.catalogNumber, reference.catalogNumber);
        SCOPED_TRACE(reference.catalogNumber);
        orbit::Sgp4 sgp4(elements);
        const auto error = endsInError.find({reference.catalogNumber, cases[i].start});
        if (sgp4.initError() != PropagationError::none) {
            // The reference shows nothing of its own for a set that fails at epoch.
            ASSERT_NE(error, endsInError.end());
            EXPECT_EQ(sgp4.initError(), error->second);
            ++errorEnds;
            continue;
        }
        for (const auto& row : reference.rows) {
            const orbit::Propagation p = sgp4.propagate(row[0]);
            ASSERT_EQ(p.error, PropagationError::none) << "at " << row[0];
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(p.state.position[k], row[1 + k], 1e-6) << "at " << row[0];
                EXPECT_NEAR(p.state.velocity[k], row[4 + k], 1e-6) << "at " << row[0];
            }
        }
        if (error != endsInError.end()) {
            const double next = reference.rows.back()[0] + cases[i].step;
            EXPECT_EQ(sgp4.propagate(next).error, error->second) << "at " << next;
            ++errorEnds;
        }
    }
    EXPECT_EQ(errorEnds, static_cast<int>(endsInError.size()));
}

} // namespace
