// The Orbit Mean-Elements Messages of a file as the catalogues publish them, in JSON (an array of
// objects), CSV (a header line of field names, a line a satellite) or XML (an ndm or omm
// document, a segment a satellite): each satellite's fields by name, as text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orbit {

using OmmRecord = std::map<std::string, std::string, std::less<>>;

struct OmmDocument {
    std::vector<OmmRecord> records;
    int badLine = 0; // the line where the document stopped making sense; 0 when it did not
};

OmmDocument readOmmJson(std::string_view text);
OmmDocument readOmmCsv(std::string_view text);
OmmDocument readOmmXml(std::string_view text);

} // namespace orbit
