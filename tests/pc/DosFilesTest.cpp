/*
 * Runs the DOS file calls against real files in a scratch directory of the host, which also
 * catches what is written to the standard handles and the console. A call's result holds a flag
 * and one value: the handle or byte count when it went well, the DOS error code when it did not.
 * Handles for files run from 5 to 19, and the tests give back those they open, since some expect
 * that range to be free when they start. Files, links and directories are set up through the host
 * and then reached by name through the DOS calls.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/Dos.h"
#include "pc/host/ScratchContext.h"

namespace {

// Reads up to the end of the file, which shows as a read that succeeds with 0 bytes. The request
// must not be above the 2048 bytes of the block.
std::string readAll(uint16_t handle, uint16_t request) {
    std::string bytes;
    char block[2048];
    for (;;) {
        dos::Result got = dos::read(handle, block, request);
        EXPECT_TRUE(got.ok);
        // EXPECT does not leave the function, so a failed read has to return here: its value is an
        // error code, not a length to append.
        if (!got.ok || got.value == 0) {
            return bytes;
        }
        bytes.append(block, got.value);
    }
}

// The scratch context is a member, so each test gets a new one and names resolve in its directory.
class DosFiles : public ::testing::Test {
protected:
    pc::host::ScratchContext scratch;
};

TEST_F(DosFiles, ReadsAFileWholeWhateverTheRequestSize) {
    std::string content;
    for (int i = 0; i < 3000; ++i) {
        // Steps of 7 run through all 256 byte values, line ends, zero and Ctrl-Z among them, so a
        // read that translated text or stopped at one of them would be noticed.
        content += static_cast<char>(i * 7);
    }
    scratch.writeFile("data", content);
    // 3000 is no multiple of the larger sizes, so the last read is a short one: with 512, five
    // full blocks and then 440 bytes.
    for (uint16_t request : {1, 3, 511, 512, 513, 2048}) {
        dos::Result opened = dos::open("data", dos::readOnly);
        ASSERT_TRUE(opened.ok);
        EXPECT_EQ(readAll(opened.value, request), content) << "request " << request;
        EXPECT_TRUE(dos::close(opened.value).ok);
    }
}

TEST_F(DosFiles, TwoOpenFilesKeepTheirOwnPositions) {
    scratch.writeFile("a", "AAAA");
    scratch.writeFile("b", "BBBB");
    dos::Result a = dos::open("a", dos::readOnly);
    dos::Result b = dos::open("b", dos::readOnly);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_NE(a.value, b.value);
    // 0 to 4 are the standard handles of DOS.
    EXPECT_GE(a.value, 5);
    std::string order;
    for (int i = 0; i < 4; ++i) {
        char byte;
        dos::read(a.value, &byte, 1);
        order += byte;
        dos::read(b.value, &byte, 1);
        order += byte;
    }
    EXPECT_EQ(order, "ABABABAB");
    dos::close(a.value);
    dos::close(b.value);
}

TEST_F(DosFiles, FailuresCarryDosErrorCodes) {
    EXPECT_EQ(dos::open("missing", dos::readOnly).value, dos::errorFileNotFound);
    // A missing directory gives the same code as a missing file.
    EXPECT_EQ(dos::open("missing/x", dos::readOnly).value, dos::errorFileNotFound);
    EXPECT_FALSE(dos::remove("missing").ok);
    EXPECT_FALSE(dos::rename("missing", "other").ok);
    char byte;
    // 5 and 19 are the ends of the file range, with nothing open on them; 20 and 0xFFFF lie beyond
    // it.
    for (uint16_t handle : {3, 4, 5, 19, 20, 0xFFFF}) {
        EXPECT_EQ(dos::read(handle, &byte, 1).value, dos::errorInvalidHandle) << handle;
        EXPECT_EQ(dos::close(handle).value, dos::errorInvalidHandle) << handle;
    }
}

TEST_F(DosFiles, ClosedHandleIsInvalidAndReused) {
    scratch.writeFile("a", "x");
    dos::Result first = dos::open("a", dos::readOnly);
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(dos::close(first.value).ok);
    char byte;
    EXPECT_FALSE(dos::read(first.value, &byte, 1).ok);
    const dos::Result again = dos::open("a", dos::readOnly);
    // The number comes back with the next open, so a handle kept after its close may mean another
    // file.
    EXPECT_EQ(again.value, first.value);
    dos::close(again.value);
}

TEST_F(DosFiles, RunsOutOfHandles) {
    scratch.writeFile("a", "x");
    uint16_t opened = 0;
    while (dos::open("a", dos::readOnly).ok) {
        ++opened;
    }
    EXPECT_EQ(opened, 15); // handles 5 to 19
    // Opened once more for the code, as the loop looks only at the flag of the open that failed.
    EXPECT_EQ(dos::open("a", dos::readOnly).value, dos::errorTooManyOpenFiles);
    for (uint16_t handle = 5; handle < 20; ++handle) {
        dos::close(handle);
    }
}

TEST_F(DosFiles, TemporaryIsAFreshFileThatNoLinkLeadsTo) {
    scratch.writeFile("victim", "keep");
    // The link has the very name asked for; a create that followed it would write into victim.
    ASSERT_EQ(::symlink("victim", (scratch.path() + "/quint.tmp").c_str()), 0);
    char first[dos::temporaryNameSize];
    char second[dos::temporaryNameSize];
    dos::Result a = dos::createTemporary("quint.tmp", first);
    dos::Result b = dos::createTemporary("quint.tmp", second);
    ASSERT_TRUE(a.ok && b.ok);
    // The name asked for is only the beginning: a suffix makes each file's own name, handed back
    // in the caller's buffer.
    EXPECT_EQ(std::string(first).rfind("quint.tmp.", 0), 0u) << first;
    EXPECT_STRNE(first, second);
    EXPECT_EQ(dos::write(a.value, "new\r\n", 5).value, 5);
    EXPECT_TRUE(dos::commit(a.value).ok);
    EXPECT_TRUE(dos::close(a.value).ok);
    dos::close(b.value);
    EXPECT_EQ(scratch.readFile(first), "new\r\n");
    EXPECT_EQ(scratch.readFile(second), "");
    EXPECT_EQ(scratch.readFile("victim"), "keep");
}

TEST_F(DosFiles, WriteRefusedByTheHostIsAWriteFault) {
    char name[dos::temporaryNameSize];
    dos::Result created = dos::createTemporary("out", name);
    ASSERT_TRUE(created.ok);
    // No file may grow: the write fails as on a full disk.
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Only the soft limit goes to 0. With the hard limit kept, the process may raise it again
    // afterwards.
    const rlimit none{0, before.rlim_max};
    // Past the limit the host sends SIGXFSZ, which by default ends the process; ignored, it lets
    // the write fail with an error instead. It is ignored before the limit is set and restored
    // after the limit is lifted.
    auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &none);
    dos::Result written = dos::write(created.value, "x", 1);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.value, dos::errorWriteFault);
    dos::close(created.value);
}

TEST_F(DosFiles, OpenReadsOnlyRegularFilesAndNeverWaits) {
    const std::string dir = scratch.path();
    scratch.writeFile("file", "x");
    ASSERT_EQ(::mkdir((dir + "/directory").c_str(), 0700), 0);
    // A plain open for reading would wait here for a writer, and none ever comes.
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    // What a link leads to decides: this one ends at a device and is refused, while the link to a
    // regular file opens.
    ASSERT_EQ(::symlink("/dev/zero", (dir + "/zero").c_str()), 0);
    ASSERT_EQ(::symlink("file", (dir + "/link").c_str()), 0);
    struct Case {
        const char* name;
        bool opens;
    } cases[] = {
        {"file", true}, {"link", true}, {"directory", false}, {"fifo", false}, {"zero", false}};
    for (const Case& c : cases) {
        dos::Result opened = dos::open(c.name, dos::readOnly);
        EXPECT_EQ(opened.ok, c.opens) << c.name;
        if (opened.ok) {
            dos::close(opened.value);
        } else {
            EXPECT_EQ(opened.value, dos::errorAccessDenied) << c.name;
        }
    }
}

TEST_F(DosFiles, LockHoldsARegularFileOfThatName) {
    const std::string dir = scratch.path();
    dos::Result held = dos::lock("sel");
    ASSERT_TRUE(held.ok);
    EXPECT_EQ(scratch.readFile("sel"), "");
    // Another open file of this program cannot take it while the lock is held.
    const int other = ::open((dir + "/sel").c_str(), O_RDONLY);
    // The lock belongs to the open file, not to the process, so a second open conflicts even here.
    // LOCK_NB makes the attempt fail at once instead of waiting.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(dos::close(held.value).ok);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    scratch.writeFile("target", "keep");
    ASSERT_EQ(::symlink("target", (dir + "/link").c_str()), 0);
    ASSERT_EQ(::mkdir((dir + "/directory").c_str(), 0700), 0);
    // The lock is not taken through a link, even one that leads to a regular file.
    for (const char* name : {"link", "directory"}) {
        EXPECT_FALSE(dos::lock(name).ok) << name;
    }
    EXPECT_EQ(scratch.readFile("target"), "keep");
}

TEST_F(DosFiles, RenameReplacesAnExistingTarget) {
    scratch.writeFile("new", "fresh");
    scratch.writeFile("old", "stale");
    // The rename call of DOS itself refuses an existing target; this one replaces it in one step
    // for the caller.
    EXPECT_TRUE(dos::rename("new", "old").ok);
    EXPECT_EQ(scratch.readFile("old"), "fresh");
    EXPECT_FALSE(scratch.exists("new"));
    EXPECT_TRUE(dos::remove("old").ok);
    EXPECT_FALSE(scratch.exists("old"));
}

TEST_F(DosFiles, OpenIsReadOnly) {
    scratch.writeFile("a", "x");
    // The file exists, so the refusal is for the mode.
    EXPECT_EQ(dos::open("a", dos::writeOnly).value, dos::errorAccessDenied);
}

TEST_F(DosFiles, NamesResolveInTheCurrentCallersDirectory) {
    scratch.writeFile("quint.cfg", "outer");
    {
        // The newest context is the current one until its scope ends, then the outer one takes
        // over again; names and standard output both follow it.
        pc::host::ScratchContext inner;
        inner.writeFile("quint.cfg", "inner");
        dos::Result opened = dos::open("quint.cfg", dos::readOnly);
        ASSERT_TRUE(opened.ok);
        EXPECT_EQ(readAll(opened.value, 64), "inner");
        dos::close(opened.value);
        dos::write(dos::stdoutHandle, "to inner", 8);
        EXPECT_EQ(inner.takeOutput(), "to inner");
    }
    dos::Result opened = dos::open("quint.cfg", dos::readOnly);
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(readAll(opened.value, 64), "outer");
    dos::close(opened.value);
    dos::write(dos::stdoutHandle, "to outer", 8);
    EXPECT_EQ(scratch.takeOutput(), "to outer");
}

TEST_F(DosFiles, StandardHandlesGoToTheCallersStreams) {
    dos::write(dos::stdoutHandle, "out", 3);
    dos::write(dos::stderrHandle, "err", 3);
    EXPECT_TRUE(dos::close(dos::stdoutHandle).ok); // stays usable: the caller owns it
    dos::write(dos::stdoutHandle, "!", 1);
    EXPECT_EQ(scratch.takeOutput(), "out!");
    EXPECT_EQ(scratch.takeErrorOutput(), "err");
    EXPECT_EQ(scratch.takeConsole(), "");
}

TEST_F(DosFiles, DirectConsoleOutputWritesEveryByteButTheKeyRequest) {
    // The counter is wider than a byte, which would wrap to 0 before reaching 256.
    for (unsigned byte = 0; byte < 256; ++byte) {
        dos::directConsoleOutput(static_cast<uint8_t>(byte));
    }
    std::string console = scratch.takeConsole();
    // 0xFF asks for a key in this DOS function and is not written: 255 bytes remain, the last of
    // them 0xFE.
    ASSERT_EQ(console.size(), 255u);
    EXPECT_EQ(static_cast<unsigned char>(console.back()), 0xFE);
    EXPECT_EQ(scratch.takeOutput(), "");
}

} // namespace
