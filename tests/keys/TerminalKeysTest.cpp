// What quintkeys makes of a terminal's bytes, and the codes it sends for a key.
#include "keys/TerminalKeys.h"
#include "pc/KeyPress.h"
#include "pc/ScanCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using keys::TerminalKey;
using keys::TerminalKeys;
namespace scan = pc::scan;

// Feeds raw terminal bytes to a reader and compares the keys that come out, then checks the scan
// code bytes built for a key press. Bytes go in through add, and next is called until it has
// nothing more to give, so a missing key and a surplus one both fail. The reader keeps an
// unfinished sequence between calls, which is why a case starts with a fresh one. The modifier
// bits are shared: they are expected from the reader and passed to keyPressCodes.
constexpr uint8_t shift = 0x02; // left Shift in the BIOS flags
constexpr uint8_t ctrl = 0x04;

struct Typed {
    TerminalKey::Kind kind;
    uint8_t scanCode;
    bool extended;
    uint8_t modifiers;
    bool operator==(const Typed&) const = default;
};

std::vector<Typed> keysOf(TerminalKeys& reader) {
    std::vector<Typed> out;
    while (const auto k = reader.next()) {
        out.push_back({k->kind, k->scanCode, k->extended, k->modifiers});
    }
    return out;
}

TEST(TerminalKeys, ArrowsWithModifiersLettersAndControls) {
    struct Case {
        const char* bytes;
        std::vector<Typed> keys;
    };
    // The number after the semicolon is one more than the sum of Shift 1, Alt 2 and Ctrl 4. So 6
    // is 1+1+4, Ctrl with Shift, while 3 is 1+2, Alt alone, and must give modifiers 0.
    const Case cases[] = {
        {"\x1b[A\x1b[B\x1b[C\x1b[D",
         {{TerminalKey::Press, scan::up, true, 0},
          {TerminalKey::Press, scan::down, true, 0},
          {TerminalKey::Press, scan::right, true, 0},
          {TerminalKey::Press, scan::left, true, 0}}},
        {"\x1bOC", {{TerminalKey::Press, scan::right, true, 0}}}, // application cursor mode
        {"\x1b[1;2C\x1b[1;5D\x1b[1;6A\x1b[1;3B",
         {{TerminalKey::Press, scan::right, true, shift},
          {TerminalKey::Press, scan::left, true, ctrl},
          {TerminalKey::Press, scan::up, true, ctrl | shift},
          {TerminalKey::Press, scan::down, true, 0}}}, // Alt does not count
        {"lUcFa",
         {{TerminalKey::Press, scan::letterL, false, 0},
          {TerminalKey::Press, scan::letterU, false, 0},
          {TerminalKey::Press, scan::letterC, false, 0},
          {TerminalKey::Press, scan::letterF, false, 0},
          {TerminalKey::Press, scan::letterA, false, 0}}},
        {"\t", {{TerminalKey::ToggleCapsLock, 0, false, 0}}},
        {"q", {{TerminalKey::Quit, 0, false, 0}}},
        {"\x03", {{TerminalKey::Quit, 0, false, 0}}},
        // Other keys and sequences are dropped whole: F5, Home, Page Up, Enter, digits.
        {"\x1b[15~\x1b[H\x1b[5~\r9z\x1b[C", {{TerminalKey::Press, scan::right, true, 0}}},
        {"\x1bx\x1b[D", {{TerminalKey::Press, scan::left, true, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        TerminalKeys reader;
        reader.add(c.bytes);
        EXPECT_EQ(keysOf(reader), c.keys);
    }
}

TEST(TerminalKeys, SequenceSplitBetweenReadsWaitsForItsEnd) {
    TerminalKeys reader;
    const std::string bytes = "\x1b[1;6C";
    // Holds back the final C and feeds the five bytes before it singly. A lone escape must not be
    // given up as a key, nor the digits dropped.
    for (const char c : bytes.substr(0, bytes.size() - 1)) {
        reader.add(std::string(1, c));
        EXPECT_FALSE(reader.next().has_value());
    }
    reader.add("C");
    EXPECT_EQ(keysOf(reader),
              (std::vector<Typed>{{TerminalKey::Press, scan::right, true, ctrl | shift}}));
}

TEST(KeyPressCodes, ModifiersAroundThePressAndReleaseOfTheKey) {
    // A release code is the press code with 0x80 added: 0x4D becomes 0xCD and 0x1D becomes 0x9D.
    // The 0xE0 prefix of an extended key comes before both. Ctrl goes down first and is also
    // released first.
    EXPECT_EQ(pc::keyPressCodes(scan::right, true, ctrl | shift),
              (std::vector<uint8_t>{0x1D, 0x2A, 0xE0, 0x4D, 0xE0, 0xCD, 0x9D, 0xAA}));
    EXPECT_EQ(pc::keyPressCodes(scan::letterF, false, 0), (std::vector<uint8_t>{0x21, 0xA1}));
}

} // namespace
