// A host program that cannot get what its loop runs on says why and does not stay resident.
#include "pc/Machine.h"
#include "pc/Process.h"
#include "pc/host/HostBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// No descriptor beyond those already open can be had from here on.
void useUpDescriptors() {
    const int next = ::dup(0);
    ::close(next);
    const rlimit limit{static_cast<rlim_t>(next), static_cast<rlim_t>(next)};
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// The descriptors run out before the backend is made (no waiting) or just after (no timer).
TEST(HostStart, ProgramWithoutItsWaitingOrItsTimerTellsWhyAndDoesNotStayResident) {
#ifdef QUINT_SANITIZED
    // The sanitizers' own checks take descriptors too; without any they report false faults.
    GTEST_SKIP() << "needs a build without the sanitizers";
#endif
    char pattern[] = "/tmp/quint-start-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    struct Case {
        bool beforeBackend;
        const char* line;
    };
    const Case cases[] = {
        {true, "cannot wait for the program's events: Too many open files\n$"},
        {false, "cannot start the timer tick: Too many open files\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                if (c.beforeBackend) {
                    useUpDescriptors();
                }
                auto backend = std::make_unique<pc::host::HostBackend>(dir);
                useUpDescriptors();
                pc::Machine machine(std::move(backend));
                pc::MachineScope scope(machine);
                dos::terminateAndStayResident(0);
            },
            ::testing::ExitedWithCode(dos::residenceRefused), c.line);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
