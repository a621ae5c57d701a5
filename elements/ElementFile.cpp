/*
 * Decides from an element file's content which form it is in, then finds one satellite in it or
 * lists them all. Both entry points strip a byte order mark, ask formOf, and hand the text either
 * to the message readers or to the two-line set code. The three message forms become the same
 * OmmDocument, so one search and one listing routine serve them all. Failures come back as a
 * message with a file line where one is known, and KVN is recognised just to be refused with an
 * explanation.
 */
#include "elements/ElementFile.h"

#include "elements/OmmElements.h"
#include "elements/OmmRecords.h"

namespace orbit {

namespace {

enum class Form { twoLine, json, csv, xml, kvn };

constexpr std::string_view kvnRefused =
    "mean elements in KVN are not read; fetch them as JSON, CSV or XML";

// The mark would otherwise stand before the first '[', '{' or '<' and hide the form, or become
// part of the first CSV field name.
std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark) {
        text.remove_prefix(byteOrderMark.size());
    }
    return text;
}

std::string_view firstLine(std::string_view text) {
    return text.substr(0, text.find('\n'));
}

// The first character that is not blank settles JSON and XML; the others are told by the first
// line with text. A comma alone does not make a CSV, since a satellite's name line may hold one: a
// known field name must be there too. Whatever is left, an empty file included, counts as two-line
// sets and simply yields no satellite.
Form formOf(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return Form::twoLine;
    }
    text.remove_prefix(first);
    if (text[0] == '[' || text[0] == '{') {
        return Form::json;
    }
    if (text[0] == '<') {
        return Form::xml;
    }
    const std::string_view line = firstLine(text);
    if (line.find("CCSDS_OMM_VERS") != std::string_view::npos) {
        return Form::kvn;
    }
    if (line.find(',') != std::string_view::npos &&
        (line.find("NORAD_CAT_ID") != std::string_view::npos ||
         line.find("OBJECT_NAME") != std::string_view::npos)) {
        return Form::csv;
    }
    return Form::twoLine;
}

std::string notFound(std::string_view wanted) {
    return "no satellite named \"" + std::string(wanted) + "\"";
}

ElementLookup findInTwoLineSets(std::string_view text, std::string_view wanted,
                                TwoLineElements& out) {
    const ElementSearch search = findElements(text, wanted, out);
    switch (search.outcome) {
    case ElementSearch::Outcome::found:
        return {true, 0, ""};
    case ElementSearch::Outcome::badLines:
        return {false, search.lineNumber,
                std::string("bad ") + search.error.field + " in element line " +
                    std::to_string(search.error.line)};
    case ElementSearch::Outcome::notFound:
        break;
    }
    return {false, 0, notFound(wanted)};
}

ElementLookup findInMessages(const OmmDocument& document, const char* form, std::string_view wanted,
                             TwoLineElements& out) {
    // Checked before the search, because a malformed document can still hold the records read
    // ahead of the bad line.
    if (document.badLine != 0) {
        return {false, document.badLine, std::string("malformed ") + form};
    }
    for (const OmmRecord& record : document.records) {
        if (!ommNames(record, wanted)) {
            continue;
        }
        std::string problem;
        if (!readOmmElements(record, out, problem)) {
            // The line is 0 here because a record does not keep its place in the file.
            return {false, 0, ommName(record) + ": " + problem};
        }
        return {true, 0, ""};
    }
    return {false, 0, notFound(wanted)};
}

// A malformed document gives an empty list, but a bad catalog number stops the listing with the
// satellites before it still in place. Callers tell a complete list by the empty problem.
SatelliteList listMessages(const OmmDocument& document, const char* form) {
    SatelliteList list;
    if (document.badLine != 0) {
        list.lineNumber = document.badLine;
        list.problem = std::string("malformed ") + form;
        return list;
    }
    for (const OmmRecord& record : document.records) {
        // ommObjectName rather than ommName, so that a missing name stays empty instead of turning
        // into the number.
        ListedSatellite satellite{0, ommObjectName(record)};
        if (!readOmmCatalogNumber(record, satellite.catalogNumber, list.problem)) {
            // The reader has put its reason into list.problem; the satellite's name goes in front
            // of it. On success the reader leaves problem alone.
            list.problem = ommName(record) + ": " + list.problem;
            return list;
        }
        list.satellites.push_back(std::move(satellite));
    }
    return list;
}

} // namespace

// On failure out keeps what it held, since the readers behind this fill a copy and assign it once
// everything has been accepted.
ElementLookup findSatellite(std::string_view fileText, std::string_view wanted,
                            TwoLineElements& out) {
    fileText = withoutByteOrderMark(fileText);
    switch (formOf(fileText)) {
    case Form::json:
        return findInMessages(readOmmJson(fileText), "JSON", wanted, out);
    case Form::csv:
        return findInMessages(readOmmCsv(fileText), "CSV", wanted, out);
    case Form::xml:
        return findInMessages(readOmmXml(fileText), "XML", wanted, out);
    case Form::kvn:
        return {false, 0, std::string(kvnRefused)};
    case Form::twoLine:
        break;
    }
    return findInTwoLineSets(fileText, wanted, out);
}

SatelliteList listSatellites(std::string_view fileText) {
    fileText = withoutByteOrderMark(fileText);
    SatelliteList list;
    switch (formOf(fileText)) {
    case Form::json:
        return listMessages(readOmmJson(fileText), "JSON");
    case Form::csv:
        return listMessages(readOmmCsv(fileText), "CSV");
    case Form::xml:
        return listMessages(readOmmXml(fileText), "XML");
    case Form::kvn:
        list.problem = kvnRefused;
        return list;
    case Form::twoLine:
        break;
    }
    std::vector<NamedSet> sets;
    // On failure this sets list.lineNumber itself, and the sets gathered so far are dropped.
    if (!listElementSets(fileText, sets, list.lineNumber)) {
        list.problem = "no catalog number in columns 3-7";
        return list;
    }
    for (NamedSet& set : sets) {
        list.satellites.push_back({set.catalogNumber, std::move(set.name)});
    }
    return list;
}

} // namespace orbit
