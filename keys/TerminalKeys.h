// What an operator types in a terminal, as quintkeys reads it: the arrow keys (with Shift, Ctrl
// or both, as terminals report them), the mode letters, Tab for Caps Lock and q to quit. Bytes
// come in as the terminal sends them; an escape sequence may arrive split.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace keys {

struct TerminalKey {
    enum Kind : uint8_t { Press, ToggleCapsLock, Quit };
    Kind kind = Press;
    uint8_t scanCode = 0;
    bool extended = false; // a key of the cursor block: sent after the E0h prefix
    uint8_t modifiers = 0; // the BIOS flag bits of the shift keys held
};

class TerminalKeys {
public:
    void add(const std::string& bytes) { pending_ += bytes; }
    // The next key typed; none until a whole one has come. Bytes that are no key are dropped.
    std::optional<TerminalKey> next();

private:
    std::optional<TerminalKey> escapeSequence(bool& incomplete);

    std::string pending_;
};

} // namespace keys
