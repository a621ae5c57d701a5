/*
 * Keys are decoded from the front of pending_, one per call of next(), until no whole key is left.
 * An escape byte goes to escapeSequence(), which takes a complete sequence off the buffer, or
 * reports it incomplete and leaves its bytes for a later add(). Other bytes are removed before
 * they are tested, so those without a meaning vanish.
 */
#include "keys/TerminalKeys.h"

#include "pc/KeyboardController.h"
#include "pc/ScanCodes.h"

#include <cctype>
#include <cstdlib>

namespace keys {

namespace {

constexpr char escape = '\x1b';
constexpr char tab = '\t';
constexpr char ctrlC = '\x03';
constexpr uint8_t leftShift = pc::KeyboardController::leftShiftFlag;
constexpr uint8_t ctrl = pc::KeyboardController::ctrlFlag;

std::optional<uint8_t> arrowOf(char final) {
    switch (final) {
    case 'A':
        return pc::scan::up;
    case 'B':
        return pc::scan::down;
    case 'C':
        return pc::scan::right;
    case 'D':
        return pc::scan::left;
    default:
        return std::nullopt;
    }
}

// The modifier parameter of "ESC [ 1 ; m X" is 1 plus bits: 1 Shift, 2 Alt, 4 Ctrl.
uint8_t modifiersOf(int parameter) {
    // For "ESC [ 1 ; 6 C" the parameter is 6, so bits is 5: Shift and Ctrl. The Alt bit is
    // dropped, so Alt with an arrow counts as the plain arrow.
    const int bits = parameter - 1;
    return static_cast<uint8_t>(((bits & 1) ? leftShift : 0) | ((bits & 4) ? ctrl : 0));
}

std::optional<uint8_t> letterOf(char c) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'l':
        return pc::scan::letterL;
    case 'u':
        return pc::scan::letterU;
    case 'c':
        return pc::scan::letterC;
    case 'f':
        return pc::scan::letterF;
    case 'a':
        return pc::scan::letterA;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<TerminalKey> TerminalKeys::next() {
    while (!pending_.empty()) {
        const char c = pending_.front();
        if (c == escape) {
            bool incomplete = false;
            const std::optional<TerminalKey> key = escapeSequence(incomplete);
            // The bytes stay in pending_, so the next add() completes the sequence. Escape pressed
            // alone also waits here until another byte follows.
            if (incomplete) {
                return std::nullopt;
            }
            if (key) {
                return key;
            }
            // At least the escape byte has been removed by now, so the loop moves forward.
            continue;
        }
        pending_.erase(0, 1);
        if (c == tab) {
            return TerminalKey{TerminalKey::ToggleCapsLock};
        }
        // Ctrl+C arrives as a byte because main() turns terminal signals off.
        if (c == 'q' || c == 'Q' || c == ctrlC) {
            return TerminalKey{TerminalKey::Quit};
        }
        if (const auto letter = letterOf(c)) {
            return TerminalKey{TerminalKey::Press, *letter, false, 0};
        }
    }
    return std::nullopt;
}

// "ESC [ X" and "ESC O X" for a plain arrow, "ESC [ 1 ; m X" with modifiers. A sequence that is
// not an arrow is dropped whole: its final byte is the first from @ to ~.
std::optional<TerminalKey> TerminalKeys::escapeSequence(bool& incomplete) {
    if (pending_.size() < 2) {
        incomplete = true;
        return std::nullopt;
    }
    if (pending_[1] != '[' && pending_[1] != 'O') {
        // Just the escape goes; the byte after it is then read as a key of its own, so Escape
        // followed by q quits.
        pending_.erase(0, 1); // a lone escape
        return std::nullopt;
    }
    std::size_t end = 2;
    while (end < pending_.size() && !(pending_[end] >= '@' && pending_[end] <= '~')) {
        ++end;
    }
    if (end == pending_.size()) {
        incomplete = true;
        return std::nullopt;
    }
    // Copied before the erase below shifts the buffer. For "ESC [ 1 ; 5 A" end is 5 and this holds
    // "1;5", which gives Ctrl.
    const std::string parameters = pending_.substr(2, end - 2);
    const char final = pending_[end];
    pending_.erase(0, end + 1);
    const auto arrow = arrowOf(final);
    if (!arrow) {
        return std::nullopt;
    }
    uint8_t modifiers = 0;
    if (const std::size_t semicolon = parameters.find(';'); semicolon != std::string::npos) {
        modifiers = modifiersOf(std::atoi(parameters.c_str() + semicolon + 1));
    }
    return TerminalKey{TerminalKey::Press, *arrow, true, modifiers};
}

} // namespace keys
