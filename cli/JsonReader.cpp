/*
 * Parses JSON by recursive descent over one text. The functions share position and line: each
 * starts on the first character of its construct and leaves position just past it. A failure goes
 * through fail, which stores the message and returns false, and each caller passes that false up
 * until read hands the message out. peek gives a zero character at the end, which no rule accepts,
 * so a text cut short fails without separate tests. A reader serves for one read, as position is
 * not set back.
 */
#include "cli/JsonReader.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for anything else, including the zero character that peek gives at the end of the
// text.
int hexValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The first byte tells the length and the others carry six bits each: 0xE9 becomes C3 A9, and
// 0x1F680 becomes F0 9F 9A 80.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

constexpr unsigned replacementCharacter = 0xFFFD;

bool isHighSurrogate(unsigned code) {
    return code >= 0xD800 && code <= 0xDBFF;
}

bool isLowSurrogate(unsigned code) {
    return code >= 0xDC00 && code <= 0xDFFF;
}

} // namespace

const JsonValue* JsonValue::member(std::string_view name) const {
    // Searched from the back so that the last of several equal names wins. A value that is not an
    // object has no members and gives null.
    for (auto member = members.rbegin(); member != members.rend(); ++member) {
        if (member->name == name) {
            return &member->value;
        }
    }
    return nullptr;
}

bool JsonReader::read(JsonValue& value, std::string& error) {
    // A byte-order mark is no part of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        position = 3;
    }
    skipBlanks();
    if (!readValue(value, 0)) {
        error = message;
        return false;
    }
    skipBlanks();
    // One value is the whole document: a second value or a stray bracket after it is refused.
    if (!atEnd()) {
        fail("text after the end of the document");
        error = message;
        return false;
    }
    return true;
}

// Always false, so that a caller can report and return in one statement. The line is the one
// reached so far.
bool JsonReader::fail(const char* what) {
    message = "line " + std::to_string(line) + ": " + what;
    return false;
}

// The only place that counts lines. That is enough, because a line break anywhere else, even in a
// string, is an error.
void JsonReader::skipBlanks() {
    while (!atEnd()) {
        const char c = text[position];
        if (c == '\n') {
            ++line;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            return;
        }
        ++position;
    }
}

// depth is the number of arrays and objects around the value. The outermost one is entered with 1,
// so 64 levels are read and the 65th is refused.
bool JsonReader::readValue(JsonValue& value, int depth) {
    value.line = line;
    switch (peek()) {
    case '{':
        return readObject(value, depth + 1);
    case '[':
        return readArray(value, depth + 1);
    case '"':
        value.type = JsonValue::Type::string;
        return readString(value.text);
    case 't':
        value.type = JsonValue::Type::boolean;
        value.boolean = true;
        return readWord("true");
    case 'f':
        value.type = JsonValue::Type::boolean;
        return readWord("false");
    case 'n':
        value.type = JsonValue::Type::null;
        return readWord("null");
    default:
        if (peek() == '-' || isDigit(peek())) {
            return readNumber(value);
        }
        return fail(atEnd() ? "the document ends where a value was expected"
                            : "a value was expected");
    }
}

// Checks only the word's own letters. In truex the x is left for the caller, which refuses it as
// neither a separator nor the end.
bool JsonReader::readWord(std::string_view word) {
    if (text.substr(position, word.size()) != word) {
        return fail("a value was expected");
    }
    position += word.size();
    return true;
}

bool JsonReader::readArray(JsonValue& value, int depth) {
    if (depth > depthLimit) {
        return fail("nested too deeply");
    }
    value.type = JsonValue::Type::array;
    ++position;
    skipBlanks();
    if (peek() == ']') {
        ++position;
        return true;
    }
    // Each item is added first and read in place. After a comma the loop demands a value, so [1,]
    // is refused, while [] has already returned above.
    for (;;) {
        value.items.emplace_back();
        if (!readValue(value.items.back(), depth)) {
            return false;
        }
        skipBlanks();
        if (peek() == ']') {
            ++position;
            return true;
        }
        if (peek() != ',') {
            return fail("',' or ']' was expected");
        }
        ++position;
        skipBlanks();
    }
}

bool JsonReader::readObject(JsonValue& value, int depth) {
    if (depth > depthLimit) {
        return fail("nested too deeply");
    }
    value.type = JsonValue::Type::object;
    ++position;
    skipBlanks();
    if (peek() == '}') {
        ++position;
        return true;
    }
    for (;;) {
        // Also reached after a comma, so a closing brace there is refused as a missing name.
        if (peek() != '"') {
            return fail("a member name was expected");
        }
        std::string name;
        if (!readString(name)) {
            return false;
        }
        skipBlanks();
        if (peek() != ':') {
            return fail("':' was expected");
        }
        ++position;
        skipBlanks();
        // A name given twice is stored twice; JsonValue::member settles which one counts.
        value.members.push_back({std::move(name), JsonValue{}});
        if (!readValue(value.members.back().value, depth)) {
            return false;
        }
        skipBlanks();
        if (peek() == '}') {
            ++position;
            return true;
        }
        if (peek() != ',') {
            return fail("',' or '}' was expected");
        }
        ++position;
        skipBlanks();
    }
}

// Expects position on the opening quote and appends to out. Bytes from 0x80 up are copied as they
// are, with no check that they form UTF-8.
bool JsonReader::readString(std::string& out) {
    ++position; // the opening quote
    for (;;) {
        if (atEnd()) {
            return fail("a string is not closed");
        }
        const char c = text[position++];
        if (c == '"') {
            return true;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            return fail("a control character in a string");
        }
        if (c == '\\') {
            if (!readEscape(out)) {
                return false;
            }
        } else {
            out += c;
        }
    }
}

bool JsonReader::readEscape(std::string& out) {
    const char c = peek();
    // This may step past the end after a final backslash. That does no harm: atEnd tests with >=,
    // and the zero character is refused below as an unknown escape.
    ++position;
    switch (c) {
    case '"':
    case '\\':
    case '/':
        out += c;
        return true;
    case 'b':
        out += '\b';
        return true;
    case 'f':
        out += '\f';
        return true;
    case 'n':
        out += '\n';
        return true;
    case 'r':
        out += '\r';
        return true;
    case 't':
        out += '\t';
        return true;
    case 'u':
        break;
    default:
        return fail("an unknown escape in a string");
    }
    unsigned code = 0;
    if (!readHexQuad(code)) {
        return false;
    }
    // Characters above 0xFFFF are written as two escapes, each half giving ten bits: D83D and DE80
    // make 0x10000 + 0xF400 + 0x280 = 0x1F680.
    if (isHighSurrogate(code) && text.substr(position, 2) == "\\u") {
        const size_t pair = position;
        position += 2;
        unsigned low = 0;
        if (!readHexQuad(low)) {
            return false;
        }
        if (isLowSurrogate(low)) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else {
            position = pair; // a lone half, then an escape of its own
            code = replacementCharacter;
        }
    } else if (isHighSurrogate(code) || isLowSurrogate(code)) {
        code = replacementCharacter;
    }
    appendUtf8(out, code);
    return true;
}

bool JsonReader::readHexQuad(unsigned& code) {
    code = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(peek());
        if (digit < 0) {
            return fail("\\u needs four hexadecimal digits");
        }
        code = code * 16 + static_cast<unsigned>(digit);
        ++position;
    }
    return true;
}

// Only checks the form and keeps the digits as text, so nothing is rounded here. After a leading 0
// no further digit is taken, so in 012 the caller meets the 1 and refuses it.
bool JsonReader::readNumber(JsonValue& value) {
    value.type = JsonValue::Type::number;
    const size_t start = position;
    if (peek() == '-') {
        ++position;
    }
    if (peek() == '0') {
        ++position;
    } else if (isDigit(peek())) {
        while (isDigit(peek())) {
            ++position;
        }
    } else {
        return fail("a number needs digits");
    }
    if (peek() == '.') {
        ++position;
        if (!isDigit(peek())) {
            return fail("a number needs digits after its point");
        }
        while (isDigit(peek())) {
            ++position;
        }
    }
    if (peek() == 'e' || peek() == 'E') {
        ++position;
        if (peek() == '+' || peek() == '-') {
            ++position;
        }
        if (!isDigit(peek())) {
            return fail("a number needs digits in its exponent");
        }
        while (isDigit(peek())) {
            ++position;
        }
    }
    value.text = std::string(text.substr(start, position - start));
    return true;
}
