// Reads JSON text (RFC 8259) into a JsonValue. Nesting is bounded, so that no file can exhaust
// the stack; what is not JSON is refused with the line and what was expected there.
#pragma once

#include "cli/JsonValue.h"

#include <string>
#include <string_view>

class JsonReader {
public:
    static constexpr int depthLimit = 64;

    explicit JsonReader(std::string_view text) : text(text) {}

    // False after setting `error` to "line N: ..." when the text is not one JSON value.
    bool read(JsonValue& value, std::string& error);

private:
    bool readValue(JsonValue& value, int depth);
    bool readArray(JsonValue& value, int depth);
    bool readObject(JsonValue& value, int depth);
    bool readString(std::string& out);
    bool readEscape(std::string& out);
    bool readHexQuad(unsigned& code);
    bool readNumber(JsonValue& value);
    bool readWord(std::string_view word);
    void skipBlanks();
    bool fail(const char* what);
    bool atEnd() const { return position >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text[position]; }

    std::string_view text;
    size_t position = 0;
    int line = 1;
    std::string message;
};
