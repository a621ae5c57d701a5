/*
 * Turns the text of a transmitter list into TransponderEntry values. JsonReader first parses the
 * whole text into a tree of JsonValue, then an EntryReader for each array element takes the named
 * fields out of its object, checks their type and range, and derives the label and the reason for
 * withdrawal. The first fault sets the error and ends the work. Entries gather in a local vector
 * that is appended to the caller's after the last one passed, so a failure leaves the caller's
 * vector as it was.
 */
#include "cli/SatnogsTransmitters.h"

#include "cli/JsonReader.h"

#include <charconv>

namespace {

// Well above any radio's frequency, and far within a double's exact integers.
constexpr uint64_t frequencyLimit = 1'000'000'000'000;
// Nine digits stay below 2^32, so read can narrow an accepted number to 32 bits without loss.
constexpr uint64_t catalogLimit = 999'999'999;

using Type = JsonValue::Type;

// Reads one object, which it holds by reference: the parsed document must outlive it. Its field
// readers share a rule: a missing or null field is no error, one of the wrong type goes to fail.
class EntryReader {
public:
    EntryReader(const JsonValue& object, size_t index) : object(object), index(index) {}

    bool read(TransponderEntry& entry, std::string& error);

private:
    bool text(const char* name, std::string& out);
    bool flag(const char* name, bool& out, bool absent);
    bool whole(const char* name, uint64_t limit, uint64_t& out);
    bool fail(const char* name, const char* what);
    std::string label() const;

    const JsonValue& object;
    size_t index;
    // Set by fail, and copied to the caller's error when read gives up.
    std::string message;
};

// The index counts from 0 and the message from 1: index 0 with uuid "ab" gives "entry 1 (ab)". A
// uuid that is not a string is left out, so this also serves while that very fault is reported.
std::string EntryReader::label() const {
    std::string named = "entry " + std::to_string(index + 1);
    const JsonValue* uuid = object.member("uuid");
    if (uuid && uuid->type == Type::string) {
        named += " (" + uuid->text + ")";
    }
    return named;
}

// The constant false lets a field reader return the call itself, which stops the chain in read.
bool EntryReader::fail(const char* name, const char* what) {
    message = "line " + std::to_string(object.line) + ", " + label() + ": " + name + " " + what;
    return false;
}

bool EntryReader::text(const char* name, std::string& out) {
    const JsonValue* value = object.member(name);
    // Here `out` keeps its former value, which for the strings read passes in is empty.
    if (!value || value->type == Type::null) {
        return true;
    }
    if (value->type != Type::string) {
        return fail(name, "is not a string");
    }
    out = value->text;
    return true;
}

bool EntryReader::flag(const char* name, bool& out, bool absent) {
    const JsonValue* value = object.member(name);
    if (!value || value->type == Type::null) {
        out = absent;
        return true;
    }
    if (value->type != Type::boolean) {
        return fail(name, "is not true or false");
    }
    out = value->boolean;
    return true;
}

// A whole number written without fraction or exponent, as the list gives its hertz and
// catalog numbers.
bool EntryReader::whole(const char* name, uint64_t limit, uint64_t& out) {
    const JsonValue* value = object.member(name);
    out = 0;
    if (!value || value->type == Type::null) {
        return true;
    }
    const std::string& digits = value->text;
    // from_chars takes no sign for an unsigned type and stops at the first character that is no
    // digit. "145.8" and "1e6" therefore end before the text does and are refused, as is a number
    // too large for 64 bits.
    const auto [end, problem] =
        value->type == Type::number
            ? std::from_chars(digits.data(), digits.data() + digits.size(), out)
            : std::from_chars_result{digits.data(), std::errc::invalid_argument};
    if (problem != std::errc{} || end != digits.data() + digits.size() || out > limit) {
        out = 0;
        // The limit also tells which kind of field failed, so the two limits must stay different.
        return fail(name, limit == frequencyLimit ? "is not a frequency in Hz"
                                                  : "is not a catalog number");
    }
    return true;
}

// Why the list rules an entry out, in its own terms.
std::string withdrawal(const std::string& status, bool alive, const std::string& type) {
    // Tested before `alive`, so an entry that is both inactive and dead is reported as "inactive".
    if (status == "invalid" || status == "inactive") {
        return status;
    }
    if (!alive) {
        return "not alive";
    }
    if (!type.empty() && type != "Transmitter" && type != "Transceiver" && type != "Transponder") {
        return "type \"" + type + "\" is no transmitter, transceiver or transponder";
    }
    return {};
}

bool EntryReader::read(TransponderEntry& entry, std::string& error) {
    std::string uuid, status, type;
    bool alive = true;
    uint64_t catalog = 0;
    // The chain ends at the first bad field, leaving the entry partly filled; the caller drops it
    // then. Without the fields, an entry counts as alive and not inverted.
    const bool good = text("uuid", uuid) && text("description", entry.description) &&
                      text("mode", entry.mode) && text("status", status) && text("type", type) &&
                      flag("alive", alive, true) && flag("invert", entry.invert, false) &&
                      whole("norad_cat_id", catalogLimit, catalog) &&
                      whole("uplink_low", frequencyLimit, entry.uplink.low) &&
                      whole("uplink_high", frequencyLimit, entry.uplink.high) &&
                      whole("downlink_low", frequencyLimit, entry.downlink.low) &&
                      whole("downlink_high", frequencyLimit, entry.downlink.high);
    if (!good) {
        error = message;
        return false;
    }
    const std::string described = entry.description.empty() ? "" : "\"" + entry.description + "\"";
    // Uuid ab with description FM gives ab "FM"; either one alone stands by itself, and with
    // neither, index 2 becomes "entry 3".
    entry.label = uuid.empty()
                      ? (described.empty() ? "entry " + std::to_string(index + 1) : described)
                  : described.empty() ? uuid
                                      : uuid + " " + described;
    entry.catalogNumber = static_cast<uint32_t>(catalog);
    entry.downlinkOnly = type == "Transmitter";
    entry.withdrawn = withdrawal(status, alive, type);
    return true;
}

} // namespace

bool readSatnogsTransmitters(std::string_view text, std::vector<TransponderEntry>& entries,
                             std::string& error) {
    JsonValue document;
    if (!JsonReader(text).read(document, error)) {
        return false;
    }
    if (document.type != Type::array) {
        error = "line " + std::to_string(document.line) + ": not a list of transmitters";
        return false;
    }
    std::vector<TransponderEntry> read;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const JsonValue& item = document.items[i];
        if (item.type != Type::object) {
            error = "line " + std::to_string(item.line) + ", entry " + std::to_string(i + 1) +
                    ": not an object";
            return false;
        }
        TransponderEntry entry;
        if (!EntryReader(item, i).read(entry, error)) {
            return false;
        }
        read.push_back(std::move(entry));
    }
    entries.insert(entries.end(), read.begin(), read.end());
    return true;
}
