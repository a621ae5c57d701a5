/*
 * Checks how a file is split into numbered lines and tokens. After open, nextLine moves to the
 * next line that holds a token and returns that first token; nextToken then hands out the rest
 * until it returns null. The reader keeps the open file, the line number and the current line
 * between calls, so the tests also cover what is left of that state at the end of the file, after
 * close and on a second open.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "config/LineReader.h"
#include "pc/host/ScratchContext.h"

namespace {

using namespace std::string_literals;

// Each line the reader returns, as "line number:token|token|...".
std::vector<std::string> tokenLines(const std::string& content) {
    // Declared before the reader, so the reader is destroyed first, while the scratch context
    // still exists.
    pc::host::ScratchContext scratch;
    scratch.writeFile("input", content);
    LineReader reader;
    EXPECT_EQ(reader.open("input"), 1);
    std::vector<std::string> lines;
    for (const char* token = reader.nextLine(); token; token = reader.nextLine()) {
        std::string line = std::to_string(reader.lineNumber()) + ":" + token;
        // This loop leaves token null; the step of the outer loop assigns it again before its
        // condition looks at it.
        while ((token = reader.nextToken())) {
            line += "|"s + token;
        }
        lines.push_back(line);
    }
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.nextLine(), nullptr);
    return lines;
}

struct TokenCase {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
};

// gtest finds this by argument-dependent lookup and shows the case's description instead of its
// raw contents.
void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.what;
}

class LineTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(LineTokens, ReturnsTheTokensOfEachLineWithItsNumber) {
    EXPECT_EQ(tokenLines(GetParam().content), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    LineReader, LineTokens,
    ::testing::Values(TokenCase{"empty file", "", {}},
                      TokenCase{"no final line feed", "a b\nc", {"1:a|b", "2:c"}},
                      TokenCase{"dos line ends", "a b\r\nc\r\n", {"1:a|b", "2:c"}},
                      TokenCase{"blank lines count", "  \n\r\n\n\t\v x\n", {"4:x"}},
                      TokenCase{"comments", "; c\n;x y\n;\na ;b\n", {"4:a|;b"}},
                      TokenCase{"runs of separators", " \t a \t\v\r b  \r\n", {"1:a|b"}},
                      TokenCase{"form feed is no separator", "a\fb c\n", {"1:a\fb|c"}},
                      TokenCase{"nul ends a line", "ab\0cd e\n"s, {"1:ab", "2:cd|e"}},
                      TokenCase{"nul lines", "\0\0x\0"s, {"3:x"}},
                      TokenCase{"high bytes are ordinary", "\x80\xff \x01\n", {"1:\x80\xff|\x01"}},
                      TokenCase{"only a separator at the end", "a\n ", {"1:a"}},
                      TokenCase{"long line cut to 80",
                                std::string(78, 'x') + " yz" + std::string(30, 'w') + "\nnext\n",
                                {"1:" + std::string(78, 'x') + "|y", "2:next"}}),
    [](const auto& info) {
        std::string name = info.param.what;
        // gtest allows only letters, digits and underscores in test names. The cast matters
        // because isalnum is undefined for a negative char.
        for (char& c : name) {
            if (!isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

class LineReaderFile : public ::testing::Test {
protected:
    pc::host::ScratchContext scratch;
    LineReader reader;
};

TEST_F(LineReaderFile, KeepsTheLineAsReadBesideTheCutOne) {
    // The text before the z's is 15 characters long, so the 80 kept by rawLine end after 65 of the
    // 100 z's.
    std::string longLine = "  first\tsecond " + std::string(100, 'z');
    scratch.writeFile("input", "  a  b \r\n" + longLine + "\n");
    ASSERT_EQ(reader.open("input"), 1);
    EXPECT_STREQ(reader.nextLine(), "a");
    EXPECT_STREQ(reader.rawLine(), "  a  b \r");
    EXPECT_STREQ(reader.nextToken(), "b");
    EXPECT_EQ(reader.nextToken(), nullptr);
    EXPECT_EQ(reader.nextToken(), nullptr);
    EXPECT_STREQ(reader.nextLine(), "first");
    EXPECT_EQ(std::string(reader.rawLine()), longLine.substr(0, 80));
}

TEST_F(LineReaderFile, NoTokenOfAnEarlierLineAfterTheEnd) {
    scratch.writeFile("input", "a b c\n");
    ASSERT_EQ(reader.open("input"), 1);
    EXPECT_STREQ(reader.nextLine(), "a");
    // b and c are still unread here; reaching the end must discard them.
    EXPECT_EQ(reader.nextLine(), nullptr);
    EXPECT_EQ(reader.nextToken(), nullptr);
}

TEST_F(LineReaderFile, OpensOneFileAtATime) {
    scratch.writeFile("one", "one\n");
    scratch.writeFile("two", "x\ntwo\n");
    EXPECT_EQ(reader.open("missing"), 0);
    EXPECT_EQ(reader.nextLine(), nullptr); // a closed reader reads nothing
    ASSERT_EQ(reader.open("two"), 1);
    EXPECT_STREQ(reader.nextLine(), "x");
    // Opening while a file is open is refused with 0 and leaves the reading position alone, so the
    // next line is still the second one of "two".
    EXPECT_EQ(reader.open("one"), 0);
    EXPECT_STREQ(reader.nextLine(), "two"); // the open file stayed open
    reader.close();
    reader.close();
    ASSERT_EQ(reader.open("one"), 1);
    // A new open must clear the end mark and restart the line count left by the previous file.
    EXPECT_FALSE(reader.atEnd());
    EXPECT_STREQ(reader.nextLine(), "one");
    EXPECT_EQ(reader.lineNumber(), 1);
}

TEST_F(LineReaderFile, ReadingADirectoryEndsAtOnce) {
    ASSERT_EQ(::mkdir((scratch.path() + "/dir").c_str(), 0700), 0);
    // Whether a directory can be opened is left to the platform. If it can, the failed read has to
    // count as the end, or a caller looping until atEnd would not stop.
    if (reader.open("dir")) {
        EXPECT_EQ(reader.nextLine(), nullptr);
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST_F(LineReaderFile, LineNumberWrapsAt16Bits) {
    scratch.writeFile("input", std::string(65536, '\n') + "last\n");
    ASSERT_EQ(reader.open("input"), 1);
    EXPECT_STREQ(reader.nextLine(), "last");
    EXPECT_EQ(reader.lineNumber(), 1);
}

} // namespace
