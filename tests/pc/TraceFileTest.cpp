// The wire trace's file on the host: what it refuses to write, appending, and a disk that fills.
#include "pc/host/TraceFile.h"
#include "pc/Machine.h"
#include "pc/WireTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using pc::host::TraceFile;

class TraceFileTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quint-trace-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A file that cannot be opened reads as an empty string, so a test that expects text fails on
    // the comparison.
    static std::string contents(const fs::path& path) {
        std::ifstream in(path);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    pc::Machine machine;
    pc::MachineScope scope{machine};
};

TEST_F(TraceFileTest, RefusesNamesItMustNotWriteThrough) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // anything tries to open it.
    std::ofstream(dir / "target") << "kept\n";
    fs::create_symlink(dir / "target", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    struct Case {
        fs::path path;
        const char* why;
    };
    // Four of the reasons are the system's own texts, for ELOOP, ENXIO, EISDIR and ENOENT.
    // /dev/null can be opened for writing, so it has to be turned down by a look at what was
    // opened, with a reason of the program's own.
    const Case cases[] = {
        {dir / "link", "Too many levels of symbolic links"},
        {dir / "fifo", "No such device or address"}, // no reader: refused, not waited on
        {"/dev/null", "not a regular file of this user's"},
        {dir / "folder", "Is a directory"},
        {dir / "missing" / "trace", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(TraceFile::open(c.path, error), nullptr);
        EXPECT_EQ(error, "cannot write " + c.path.string() + " (" + c.why + ")");
    }
    // The link was refused rather than followed, so the file behind it was neither emptied nor
    // added to.
    EXPECT_EQ(contents(dir / "target"), "kept\n");
}

TEST_F(TraceFileTest, AppendsToAFileOnlyTheUserMayRead) {
    const fs::path path = dir / "trace";
    // The stream creates the file with whatever the umask allows, so the mode is narrowed before
    // the file is opened as a trace.
    std::ofstream(path) << "earlier run\n";
    ::chmod(path.c_str(), 0600);
    std::string error;
    auto file = TraceFile::open(path, error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_TRUE(file->write("line"));
    // Read while the trace is still open: write() adds the newline and the line is in the file
    // when it returns, not held in a buffer until the close.
    EXPECT_EQ(contents(path), "earlier run\nline\n");

    const fs::path fresh = dir / "fresh";
    ASSERT_NE(TraceFile::open(fresh, error), nullptr) << error;
    // The file did not exist, so these permissions come from open() itself.
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TraceFileTest, AFullDiskStopsTheTraceAndSaysWhy) {
    // This device can be opened but answers each write with ENOSPC, like a disk without room. The
    // descriptor goes straight to the constructor because open() accepts regular files.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    machine.wireTrace().start(std::make_unique<TraceFile>(fd, "/dev/full"));
    // Already off when start() returns: starting writes to the file, so the failure shows before
    // any traffic.
    EXPECT_FALSE(machine.wireTrace().on());
    ASSERT_EQ(machine.eventLog().lines().size(), 1u);
    EXPECT_EQ(machine.eventLog().lines()[0],
              "Wire trace stopped: cannot write /dev/full (No space left on device)");
}

TEST_F(TraceFileTest, FromTheEnvironmentOnlyWhenNamedAndUsable) {
    ::unsetenv("QVTRACE");
    // Without the variable nothing is traced and nothing is logged, as no trace was asked for.
    pc::host::traceWireFromEnvironment(machine);
    EXPECT_FALSE(machine.wireTrace().on());
    EXPECT_TRUE(machine.eventLog().lines().empty());

    const fs::path unusable = dir / "missing" / "trace";
    ::setenv("QVTRACE", unusable.c_str(), 1);
    pc::host::traceWireFromEnvironment(machine);
    EXPECT_FALSE(machine.wireTrace().on());
    // A file that was named but cannot be used is reported, and the program goes on without a
    // trace.
    ASSERT_EQ(machine.eventLog().lines().size(), 1u);
    EXPECT_EQ(machine.eventLog().lines()[0],
              "Wire trace off: cannot write " + unusable.string() + " (No such file or directory)");

    const fs::path usable = dir / "trace";
    ::setenv("QVTRACE", usable.c_str(), 1);
    pc::host::traceWireFromEnvironment(machine);
    EXPECT_TRUE(machine.wireTrace().on());
    machine.wireTrace().stop();
    // No traffic passed between start and stop, so the header line is the whole file.
    EXPECT_EQ(contents(usable), std::string(pc::WireTrace::header) + "\n");
    ::unsetenv("QVTRACE");
}

} // namespace
