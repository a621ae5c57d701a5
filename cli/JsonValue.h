// A JSON document as the community's transmitter lists are exported: read whole, each value
// with the line it starts on, so that a message can point at it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct JsonMember;

struct JsonValue {
    enum class Type { null, boolean, number, string, array, object };

    Type type = Type::null;
    int line = 0;
    bool boolean = false;
    std::string text; // a string's characters in UTF-8, or a number as written
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;

    // The last member of that name, as JavaScript reads a name given twice; null when none.
    const JsonValue* member(std::string_view name) const;
};

struct JsonMember {
    std::string name;
    JsonValue value;
};
