#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "pc/Dos.h"
#include "pc/host/ScratchContext.h"

namespace {

std::string readAll(uint16_t handle, uint16_t request) {
    std::string bytes;
    char block[2048];
    for (;;) {
        dos::Result got = dos::read(handle, block, request);
        EXPECT_TRUE(got.ok);
        if (!got.ok || got.value == 0) {
            return bytes;
        }
        bytes.append(block, got.value);
    }
}

class DosFiles : public ::testing::Test {
protected:
    pc::host::ScratchContext scratch;
};

TEST_F(DosFiles, ReadsAFileWholeWhateverTheRequestSize) {
    std::string content;
    for (int i = 0; i < 3000; ++i) {
        content += static_cast<char>(i * 7);
    }
    scratch.writeFile("data", content);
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
    EXPECT_EQ(dos::open("missing/x", dos::readOnly).value, dos::errorFileNotFound);
    EXPECT_FALSE(dos::remove("missing").ok);
    EXPECT_FALSE(dos::rename("missing", "other").ok);
    char byte;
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
    EXPECT_EQ(dos::open("a", dos::readOnly).value, first.value);
}

TEST_F(DosFiles, RunsOutOfHandles) {
    scratch.writeFile("a", "x");
    uint16_t opened = 0;
    while (dos::open("a", dos::readOnly).ok) {
        ++opened;
    }
    EXPECT_EQ(opened, 15); // handles 5 to 19
    EXPECT_EQ(dos::open("a", dos::readOnly).value, dos::errorTooManyOpenFiles);
    for (uint16_t handle = 5; handle < 20; ++handle) {
        dos::close(handle);
    }
}

TEST_F(DosFiles, CreateTruncatesAndCommitsWrites) {
    scratch.writeFile("out", "old contents that are longer");
    dos::Result created = dos::create("out");
    ASSERT_TRUE(created.ok);
    dos::Result written = dos::write(created.value, "new\r\n", 5);
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.value, 5);
    EXPECT_TRUE(dos::commit(created.value).ok);
    EXPECT_TRUE(dos::close(created.value).ok);
    EXPECT_EQ(scratch.readFile("out"), "new\r\n");
}

TEST_F(DosFiles, FullDiskIsAWriteFailure) {
    ASSERT_EQ(::symlink("/dev/full", (scratch.path() + "/full").c_str()), 0);
    dos::Result created = dos::create("full");
    ASSERT_TRUE(created.ok);
    dos::Result written = dos::write(created.value, "x", 1);
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.value, dos::errorWriteFault);
    dos::close(created.value);
}

TEST_F(DosFiles, RenameReplacesAnExistingTarget) {
    scratch.writeFile("new", "fresh");
    scratch.writeFile("old", "stale");
    EXPECT_TRUE(dos::rename("new", "old").ok);
    EXPECT_EQ(scratch.readFile("old"), "fresh");
    EXPECT_FALSE(scratch.exists("new"));
    EXPECT_TRUE(dos::remove("old").ok);
    EXPECT_FALSE(scratch.exists("old"));
}

TEST_F(DosFiles, OpenIsReadOnly) {
    scratch.writeFile("a", "x");
    EXPECT_EQ(dos::open("a", dos::writeOnly).value, dos::errorAccessDenied);
}

TEST_F(DosFiles, NamesResolveInTheCurrentCallersDirectory) {
    scratch.writeFile("quint.cfg", "outer");
    {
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
    for (unsigned byte = 0; byte < 256; ++byte) {
        dos::directConsoleOutput(static_cast<uint8_t>(byte));
    }
    std::string console = scratch.takeConsole();
    ASSERT_EQ(console.size(), 255u);
    EXPECT_EQ(static_cast<unsigned char>(console.back()), 0xFE);
    EXPECT_EQ(scratch.takeOutput(), "");
}

} // namespace
