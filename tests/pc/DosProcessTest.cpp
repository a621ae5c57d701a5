/*
 * Checks in which order exit actions run and that none runs twice, which status a process ends
 * with through dos::exit, and that environment lookups follow the process's variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pc/Dos.h"

namespace {

// At namespace scope so that lambdas without captures can append to it.
std::string trail;

TEST(DosProcess, ExitActionsRunOnceInReverseOrder) {
    trail.clear();
    dos::atExit([] { trail += "a"; });
    dos::atExit([] {
        trail += "b";
        dos::atExit([] { trail += "c"; }); // registered while exiting: runs next
    });
    dos::runExitActions();
    EXPECT_EQ(trail, "bca");
    dos::runExitActions();
    EXPECT_EQ(trail, "bca");
}

TEST(DosProcess, ExitRunsTheActionsAndEndsWithTheCode) {
    // The block runs in a child process, so its actions and its exit leave this one untouched.
    EXPECT_EXIT(
        {
            dos::atExit([] { std::fputs("first registered", stderr); });
            dos::atExit([] { std::fputs("last registered, ", stderr); });
            dos::exit(7);
        },
        ::testing::ExitedWithCode(7), "last registered, first registered");
}

TEST(DosProcess, EnvironmentReadsTheProgramsVariables) {
    ::setenv("QUINT_TEST_VARIABLE", "6a", 1);
    ASSERT_NE(dos::environment("QUINT_TEST_VARIABLE"), nullptr);
    EXPECT_STREQ(dos::environment("QUINT_TEST_VARIABLE"), "6a");
    ::unsetenv("QUINT_TEST_VARIABLE");
    EXPECT_EQ(dos::environment("QUINT_TEST_VARIABLE"), nullptr);
}

} // namespace
