/*
 * Reads JSON, CSV and XML messages into the same shape: one map of field names to text for each
 * satellite. Numbers stay as text, so whether a value makes sense is decided by whoever converts
 * it. Each reader goes through its input once and stops at the first thing it cannot follow,
 * setting badLine to a line counted from 1. Records read before that point stay in the document,
 * so badLine must be looked at before the records are used.
 */
#include "elements/OmmRecords.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace orbit {

namespace {

// Lines count from 1. The position is clamped because the JSON reader can step one past the end of
// the text.
int lineAt(std::string_view text, size_t position) {
    position = std::min(position, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + position, '\n'));
}

// One to three bytes, enough for codes up to 0xFFFF, which is as far as the callers go. 0xE9
// becomes C3 A9, and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Six digits at most keep the value within 24 bits, so the multiplication cannot overflow. "1F"
// gives 1 * 16 + 15 = 31.
bool hexValue(std::string_view digits, uint32_t& value) {
    if (digits.empty() || digits.size() > 6) {
        return false;
    }
    value = 0;
    for (char c : digits) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) {
            return false;
        }
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return true;
}

// JSON as far as the messages use it: objects of strings, numbers, true, false and null; what is
// nested deeper is read and left out.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Takes an array of objects or a single object. Any other start leaves ok false and marks the
    // line where reading stopped.
    OmmDocument read() {
        OmmDocument document;
        skipBlanks();
        bool ok = false;
        if (peek() == '[') {
            ++at_;
            ok = readElements(document);
        } else if (peek() == '{') {
            OmmRecord record;
            ok = readObject(record, 1);
            document.records.push_back(record);
        }
        skipBlanks();
        // Text left over after the closing bracket makes the document bad too.
        if (!ok || at_ != text_.size()) {
            document.badLine = lineAt(text_, at_);
        }
        return document;
    }

private:
    // Deep enough for any message; deeper input is no message and must not exhaust the stack.
    static constexpr int maxDepth = 32;

    // Gives '\0' at the end of the text, which equals none of the characters the callers look for,
    // so they need no bounds test of their own.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    // Steps forward only past a match (and the blanks before it), so callers can try '}' and then
    // ',' at the same place.
    bool expect(char c) {
        skipBlanks();
        if (peek() != c) {
            return false;
        }
        ++at_;
        return true;
    }

    // Called just after '['. Every element has to be an object, so a comma before the closing
    // bracket fails at the test for '{'.
    bool readElements(OmmDocument& document) {
        skipBlanks();
        if (peek() == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            OmmRecord record;
            skipBlanks();
            if (peek() != '{' || !readObject(record, 1)) {
                return false;
            }
            document.records.push_back(std::move(record));
            if (expect(']')) {
                return true;
            }
            if (!expect(',')) {
                return false;
            }
        }
    }

    // At '{'. Fields whose value is a string or a number go into `record`.
    bool readObject(OmmRecord& record, int depth) {
        ++at_;
        if (expect('}')) {
            return true;
        }
        for (;;) {
            std::string name;
            std::optional<std::string> value;
            skipBlanks();
            if (!readString(name) || !expect(':') || !readValue(value, depth)) {
                return false;
            }
            // true, false, null and nested values come back without text and are left out, so a
            // null field later counts as missing. When a name repeats, the last value with text
            // wins.
            if (value) {
                record[name] = *value;
            }
            if (expect('}')) {
                return true;
            }
            if (!expect(',')) {
                return false;
            }
        }
    }

    // Succeeds with value unset for whatever is read but not kept. The depth is that of the object
    // or array around the value.
    bool readValue(std::optional<std::string>& value, int depth) {
        skipBlanks();
        const char c = peek();
        if (c == '"') {
            std::string text;
            if (!readString(text)) {
                return false;
            }
            value = text;
            return true;
        }
        if (c == '{') {
            OmmRecord ignored;
            // Nested objects go through the same reader into a record that is thrown away. A
            // message object has depth 1, so levels up to 32 are read and the next one fails.
            return depth < maxDepth && readObject(ignored, depth + 1);
        }
        if (c == '[') {
            return depth < maxDepth && skipArray(depth + 1);
        }
        for (const std::string_view word : {"true", "false", "null"}) {
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                return true;
            }
        }
        // Takes the longest run of characters a number can contain without checking their order;
        // something like "1-2" passes here and is refused when the field is converted.
        const size_t begin = at_;
        while (at_ < text_.size() &&
               std::string_view("0123456789+-.eE").find(text_[at_]) != std::string_view::npos) {
            ++at_;
        }
        // Nothing taken means the character starts no JSON value. Without this test an empty text
        // would pass as a number.
        if (at_ == begin) {
            return false;
        }
        value = std::string(text_.substr(begin, at_ - begin));
        return true;
    }

    // At '['.
    bool skipArray(int depth) {
        ++at_;
        if (expect(']')) {
            return true;
        }
        for (;;) {
            std::optional<std::string> ignored;
            // The elements are read only to find where the array ends; nested arrays come back
            // here one level deeper.
            if (!readValue(ignored, depth)) {
                return false;
            }
            if (expect(']')) {
                return true;
            }
            if (!expect(',')) {
                return false;
            }
        }
    }

    // At '"'.
    bool readString(std::string& out) {
        // readObject calls this without looking first, so this test is what refuses an unquoted
        // name or a trailing comma in an object.
        if (peek() != '"') {
            return false;
        }
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            // Raw control characters are not allowed in a JSON string, so a missing closing quote
            // is noticed at the line end instead of swallowing the lines after it.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (!readEscape(out)) {
                return false;
            }
        }
        return false;
    }

    // Called with the backslash already passed. The two strings are matched by position: 'n' is at
    // index 5 of plain, and index 5 of meant is the line feed.
    bool readEscape(std::string& out) {
        const char c = peek();
        ++at_;
        constexpr std::string_view plain = "\"\\/bfnrt";
        constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
        const size_t index = plain.find(c);
        if (c != '\0' && index != std::string_view::npos) {
            out += meant[index];
            return true;
        }
        uint32_t code = 0;
        // At the end of the text at_ is now one past the size, and the subtraction would wrap.
        // Testing for 'u' first prevents that, since a 'u' was a real character and at_ is then at
        // most the size.
        if (c != 'u' || text_.size() - at_ < 4 || !hexValue(text_.substr(at_, 4), code)) {
            return false;
        }
        at_ += 4;
        appendUtf8(out, code);
        return true;
    }

    std::string_view text_;
    size_t at_ = 0;
};

// One line of CSV into its fields; quoted fields may hold commas and doubled quotes.
bool splitCsvLine(std::string_view line, std::vector<std::string>& fields) {
    // There is one field from the start, so fields.back() is valid and even an empty line yields a
    // field. The text 1,"A, ""B""", gives three: 1, then A, "B", and an empty one.
    fields.assign(1, "");
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote has to be tested before a single one, which would end the quoted
            // part.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && fields.back().empty()) {
            // A quote opens a quoted part only while the field is empty; later in a field it is an
            // ordinary character.
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // A quote still open at the line end is an error, so a quoted field cannot run over several
    // lines.
    return !quoted;
}

std::string_view withoutCarriageReturn(std::string_view line) {
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// The colon is included so that a prefixed name is taken whole; localName cuts the prefix off
// later.
bool isNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':';
}

// The character data of an element: the five entities and character references replaced.
bool decodeXmlText(std::string_view text, std::string& out) {
    out.clear();
    while (!text.empty()) {
        const size_t amp = text.find('&');
        // Copies the text up to the ampersand, or all that is left when there is none. What a
        // reference produces is not scanned again, so &amp;lt; comes out as &lt; and not as '<'.
        out += text.substr(0, amp);
        if (amp == std::string_view::npos) {
            return true;
        }
        text.remove_prefix(amp + 1);
        const size_t semicolon = text.find(';');
        if (semicolon == std::string_view::npos) {
            return false;
        }
        const std::string_view entity = text.substr(0, semicolon);
        text.remove_prefix(semicolon + 1);
        constexpr std::pair<std::string_view, char> named[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        const auto found = std::find_if(std::begin(named), std::end(named),
                                        [&](const auto& e) { return e.first == entity; });
        uint32_t code = 0;
        if (found != std::end(named)) {
            out += found->second;
        } else if (entity.size() > 2 && entity[0] == '#' && entity[1] == 'x' &&
                   hexValue(entity.substr(2), code) && code < 0x10000) {
            appendUtf8(out, code);
        } else if (entity.size() > 1 && entity.size() <= 6 && entity[0] == '#' &&
                   entity.find_first_not_of("0123456789", 1) == std::string_view::npos) {
            for (char c : entity.substr(1)) {
                code = code * 10 + static_cast<uint32_t>(c - '0');
            }
            if (code >= 0x10000) {
                return false;
            }
            appendUtf8(out, code);
        } else {
            return false;
        }
    }
    return true;
}

// The tag's local name, without a namespace prefix.
std::string_view localName(std::string_view name) {
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

} // namespace

OmmDocument readOmmJson(std::string_view text) {
    return JsonReader(text).read();
}

// The first line that is not blank becomes the header, and each later one a record whose fields
// are paired with the header by position.
OmmDocument readOmmCsv(std::string_view text) {
    OmmDocument document;
    std::vector<std::string> header;
    std::vector<std::string> fields;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = withoutCarriageReturn(text.substr(0, end));
        // The last line may lack a line feed; removing all the text then ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            continue;
        }
        // fields stays empty until the header is in, which is how the header line passes the count
        // test. From then on a line with more or fewer fields than the header makes the document
        // bad.
        if (!splitCsvLine(line, header.empty() ? header : fields) ||
            (!fields.empty() && fields.size() != header.size())) {
            document.badLine = lineNumber;
            return document;
        }
        if (fields.empty()) {
            continue;
        }
        OmmRecord record;
        for (size_t i = 0; i < fields.size(); ++i) {
            // An empty field is left out of the record, so it is reported as missing rather than
            // as a bad number.
            if (!fields[i].empty()) {
                record[header[i]] = fields[i];
            }
        }
        document.records.push_back(std::move(record));
        fields.clear();
    }
    return document;
}

// Looks from one '<' to the next instead of building a tree. A segment tag starts a record, and
// elements inside it that hold nothing but text become its fields.
OmmDocument readOmmXml(std::string_view text) {
    OmmDocument document;
    const auto fail = [&](size_t position) {
        document.badLine = lineAt(text, position);
        return document;
    };
    bool inSegment = false;
    for (size_t at = 0; (at = text.find('<', at)) != std::string_view::npos;) {
        if (text.substr(at, 2) == "<?" || text.substr(at, 2) == "<!") {
            // A comment may contain '>', so it has to be skipped up to its own end mark.
            const std::string_view close = text.substr(at, 4) == "<!--" ? "-->" : ">";
            const size_t end = text.find(close, at);
            if (end == std::string_view::npos) {
                return fail(at);
            }
            at = end + close.size();
            continue;
        }
        const bool closing = text.substr(at, 2) == "</";
        const size_t nameBegin = at + (closing ? 2 : 1);
        size_t nameEnd = nameBegin;
        while (nameEnd < text.size() && isNameCharacter(text[nameEnd])) {
            ++nameEnd;
        }
        const size_t tagEnd = text.find('>', nameEnd);
        if (nameEnd == nameBegin || tagEnd == std::string_view::npos) {
            return fail(at);
        }
        const std::string_view fullName = text.substr(nameBegin, nameEnd - nameBegin);
        const std::string_view name = localName(fullName);
        const bool selfClosing = text[tagEnd - 1] == '/';
        // From here on the search resumes after this tag, so the next round sees the element's
        // content.
        at = tagEnd + 1;
        if (name == "segment") {
            if (!closing) {
                document.records.emplace_back();
            }
            // A self-closing segment has added its empty record but has no content to collect.
            inSegment = !closing && !selfClosing;
            continue;
        }
        // Elements ahead of the first segment, such as a header, are passed over. inSegment also
        // guarantees that records.back() exists below.
        if (closing || selfClosing || !inSegment) {
            continue;
        }
        // A field's text runs to the tag that closes it; other elements only hold fields.
        const size_t next = text.find('<', at);
        if (next == std::string_view::npos) {
            return fail(at);
        }
        // Built from the full name, because the closing tag carries the same prefix as the opening
        // one.
        const std::string close = "</" + std::string(fullName) + ">";
        // Another tag comes first, so this element is a container. at still stands just after its
        // opening tag, and the elements inside are visited next.
        if (text.substr(next, close.size()) != close) {
            continue;
        }
        std::string value;
        if (!decodeXmlText(text.substr(at, next - at), value)) {
            return fail(at);
        }
        document.records.back()[std::string(name)] = value;
        at = next + close.size();
    }
    return document;
}

} // namespace orbit
