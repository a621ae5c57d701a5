// The runtime directory that the residents offer their vectors in: used only when it is this
// user's own and nobody else may enter it, made so when missing, and a load that cannot offer
// its vectors there fails with the reason instead of leaving a resident nobody can reach.
#include "ProgramSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace e2e;

const std::string bin = QUINT_BIN_DIR;
constexpr uid_t otherUser = 65534;

class RuntimeDirectory : public ProgramDirectories {
protected:
    void SetUp() override {
        ProgramDirectories::SetUp();
        writeConfig("satellite AO-91\nuplink 435.250 fm\ndownlink 145.960 fm\n");
    }
    ProgramRun quint(const std::string& arguments, const std::string& environment) {
        return runIn(root / "work", bin + "/quint", arguments, environment);
    }
    ProgramRun orbitdrv(const std::string& arguments, const std::string& environment) {
        return runIn(root / "work", bin + "/orbitdrv", arguments, environment);
    }
    fs::path makeDirectory(const char* name, fs::perms mode) {
        const fs::path dir = root / name;
        fs::create_directory(dir);
        fs::permissions(dir, mode);
        return dir;
    }
    // Both residents refuse to stay when they cannot offer their vectors in `dir`, each saying
    // why in one line.
    void expectRefused(const std::string& dir, const std::string& reason) {
        const std::string at = "QUINT_RUNTIME_DIR='" + dir + "'";
        const ProgramRun load = quint("load", at + " QVORB=0");
        EXPECT_EQ(load.status, 1);
        EXPECT_EQ(load.out, "");
        EXPECT_EQ(load.err, "quinttsr: " + reason + "\nFAIL: Access denied\n");
        const ProgramRun orbit = orbitdrv("resident", at);
        EXPECT_NE(orbit.status, 0);
        EXPECT_EQ(orbit.err, "orbitdrv: " + reason + "\n");
        EXPECT_TRUE(adoptedChildren("").empty());
    }
};

TEST_F(RuntimeDirectory, DirectoryNotPrivateToTheUserIsRefusedWithTheReason) {
    const fs::path target = makeDirectory("private", fs::perms::owner_all);
    fs::create_directory_symlink(target, root / "link");
    std::ofstream(root / "file") << "x";
    const struct {
        const char* what;
        std::function<std::string()> make;
        std::string reason;
    } cases[] = {
        {"cannot be made", [] { return std::string("/proc/nope"); },
         "cannot make runtime directory /proc/nope: No such file or directory"},
        {"others may enter", [&] { return makeDirectory("open", fs::perms::all).string(); },
         "runtime directory " + (root / "open").string() + " has mode 0777; it must be 0700"},
        {"the group may enter",
         [&] {
             return makeDirectory("group", fs::perms::owner_all | fs::perms::group_exec).string();
         },
         "runtime directory " + (root / "group").string() + " has mode 0710; it must be 0700"},
        {"others may pass through",
         [&] {
             return makeDirectory("through", fs::perms::owner_all | fs::perms::others_exec)
                 .string();
         },
         "runtime directory " + (root / "through").string() + " has mode 0701; it must be 0700"},
        {"a link to a private directory", [&] { return (root / "link").string(); },
         "runtime directory " + (root / "link").string() +
             " is a symbolic link; it must be a directory"},
        {"a file", [&] { return (root / "file").string(); },
         "runtime directory " + (root / "file").string() + " is not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.make(), c.reason);
    }
    EXPECT_TRUE(fs::is_empty(target)); // nothing was offered through the link either
}

TEST_F(RuntimeDirectory, DirectoryOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a directory to another user";
    }
    // Made by another user for everybody to write in: a socket of its own at the API's name
    // would have been a denial of service, and a link swapped in at the right time a chmod of
    // any file of this user's.
    for (fs::perms mode : {fs::perms::all, fs::perms::owner_all}) {
        const fs::path dir = makeDirectory("theirs", mode);
        ASSERT_EQ(::chown(dir.c_str(), otherUser, otherUser), 0);
        expectRefused(dir.string(), "runtime directory " + dir.string() +
                                        " belongs to another user (uid 65534); it must be "
                                        "this user's own");
        EXPECT_TRUE(fs::is_empty(dir));
        fs::remove(dir);
    }
}

TEST_F(RuntimeDirectory, MissingDirectoryIsMadePrivateWithPrivateSockets) {
    const fs::path made = root / "xdg" / "quint";
    makeDirectory("xdg", fs::perms::all);
    // Under an empty umask, only the modes given at creation keep the others out.
    const std::string environment =
        "umask 0 && env -u QUINT_RUNTIME_DIR XDG_RUNTIME_DIR='" + (root / "xdg").string() + "'";
    const ProgramRun load = quint("load", environment + " QVORB=0");
    EXPECT_EQ(load.out, "Quintrel TSR Loaded\n");
    EXPECT_EQ(load.err, "");
    struct stat st {};
    ASSERT_EQ(::lstat(made.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    int sockets = 0;
    for (const auto& entry : fs::directory_iterator(made)) {
        ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
        if (S_ISSOCK(st.st_mode)) {
            ++sockets;
            EXPECT_EQ(st.st_mode & 077, 0u) << entry.path();
        }
    }
    EXPECT_EQ(sockets, 1);
    EXPECT_EQ(quint("check", environment).out,
              "Tuning disabled, invalid or missing configuration\n");
}

} // namespace
