// What a program started by a service manager tells it: one datagram on the socket that
// $NOTIFY_SOCKET names, by path or by abstract name; a name no manager gives is refused.
#include "pc/host/ServiceManager.h"
#include "tests/e2e/ServiceManagerSocket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using e2e::ServiceManagerSocket;
using pc::host::notifyServiceManager;

constexpr const char* variable = "NOTIFY_SOCKET";

class ServiceManager : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/quint-notify-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        ::unsetenv(variable);
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

TEST_F(ServiceManager, ReadinessReachesTheSocketByPathOrAbstractName) {
    // The leading @ marks an abstract name, which has no file in the directory. The process id
    // keeps two test runs on one host from binding the same one.
    const std::string names[] = {(root / "notify").string(),
                                 "@quint-notify-" + std::to_string(::getpid())};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const ServiceManagerSocket manager(name);
        ASSERT_TRUE(manager.bound());
        ::setenv(variable, name.c_str(), 1);
        EXPECT_TRUE(notifyServiceManager("READY=1"));
        EXPECT_EQ(manager.received(), "READY=1");
        // The call removes the variable from the environment, so the loop has to set it again for
        // the second name.
        EXPECT_EQ(std::getenv(variable), nullptr) << "what the program starts is not told";
    }
}

TEST_F(ServiceManager, WithoutAManagerThereIsNoneToTell) {
    ::unsetenv(variable);
    // Unset and empty both count as success: having nobody to tell is not an error.
    EXPECT_TRUE(notifyServiceManager("READY=1"));
    ::setenv(variable, "", 1);
    EXPECT_TRUE(notifyServiceManager("READY=1"));
}

TEST_F(ServiceManager, ASocketThatCannotBeToldIsAFailure) {
    struct Case {
        const char* what;
        std::string name;
        int error;
    };
    // The long name is one character over the address field even before a terminator: a slash plus
    // as many x's as the field has bytes. The last name is well formed, so it gets past the checks
    // on the name and fails for want of a socket.
    const Case cases[] = {
        {"relative path", "notify", EINVAL},
        {"too long for an address", "/" + std::string(sizeof(sockaddr_un::sun_path), 'x'), EINVAL},
        {"nobody listening", (root / "gone").string(), ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv(variable, c.name.c_str(), 1);
        // Cleared so that the EINVAL of one case cannot pass for the result of the next.
        errno = 0;
        EXPECT_FALSE(notifyServiceManager("READY=1"));
        EXPECT_EQ(errno, c.error);
    }
}

} // namespace
