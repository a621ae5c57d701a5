/*
 * Turns the files named on the command line into configuration text on standard output. The
 * element names are read first if asked for, then every transponder file is appended to one list
 * of entries, and only then are the entries made into sections and written. That order keeps
 * standard output empty when a file cannot be read. Helpers that fail have already printed their
 * one line through fail, so the caller only returns 1.
 */
#include "cli/ImportCommand.h"

#include "cli/ElementNames.h"
#include "cli/GpredictTransponders.h"
#include "cli/ImportedSections.h"
#include "cli/SatnogsTransmitters.h"
#include "config/StandardOutput.h"
#include "pc/Dos.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* usage = "usage: quint import FILE... [--elements ELEMENTS_FILE]";
constexpr const char* prefix = "quint import: ";

// A full transmitter list is a few megabytes.
constexpr size_t fileLimit = 64u << 20;

struct ImportOptions {
    std::vector<std::string> files;
    std::string elementsFile;
};

// Starts at 2, past the program and the command word. An --elements with nothing after it falls
// through to the second test and is refused like an unknown option; given twice, the last one
// holds.
bool readOptions(int argc, const char* const* argv, ImportOptions& options) {
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--elements") == 0 && i + 1 < argc) {
            options.elementsFile = argv[++i];
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            return false;
        } else {
            options.files.emplace_back(argv[i]);
        }
    }
    return !options.files.empty();
}

// Names and descriptions come from the files: control characters in them would reach the
// operator's terminal.
void fail(const std::string& message) {
    std::string line = prefix + message;
    for (char& c : line) {
        // Without the cast, a signed char would put the bytes of UTF-8 text below 0x20 and blank
        // them.
        const auto byte = static_cast<unsigned char>(c);
        c = byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    printErrorLine(line.c_str());
}

bool readWholeFile(const std::string& name, std::string& text) {
    const dos::Result opened = dos::open(name.c_str(), dos::readOnly);
    if (!opened.ok) {
        fail(name + ": " + dos::errorText(opened.value));
        return false;
    }
    char buffer[4096];
    dos::Result got{true, 0};
    // Reading goes on at exactly the limit, so that one more read tells a file of that size, which
    // is accepted, from a longer one. The text can pass the limit by one buffer at most.
    while ((got = dos::read(opened.value, buffer, sizeof buffer)).ok && got.value > 0 &&
           text.size() <= fileLimit) {
        text.append(buffer, got.value);
    }
    // Closed before the outcome is judged, so both failures and success release the handle.
    dos::close(opened.value);
    if (!got.ok || text.size() > fileLimit) {
        fail(name + ": " + (got.ok ? "too large" : dos::errorText(got.value)));
        return false;
    }
    return true;
}

// The comparison is case-sensitive and wants something before the ending: a name in .TRSP is read
// as a SatNOGS list.
bool isTrspName(const std::string& name) {
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".trsp") == 0;
}

// Reads one file of either kind, told apart by the .trsp ending of Gpredict's.
bool readTransponders(const std::string& name, std::vector<TransponderEntry>& entries) {
    std::string text;
    if (!readWholeFile(name, text)) {
        return false;
    }
    std::string error;
    bool read = false;
    if (!isTrspName(name)) {
        read = readSatnogsTransmitters(text, entries, error);
    } else if (const uint32_t catalogNumber = trspCatalogNumber(name); catalogNumber == 0) {
        error = "a transponder file is named by its catalog number, NNNNN.trsp";
    } else {
        read = readGpredictTransponders(text, catalogNumber, entries, error);
    }
    if (!read) {
        fail(name + ": " + error);
    }
    return read;
}

bool readNames(const std::string& name, ElementNames& names) {
    std::string text, error;
    if (!readWholeFile(name, text)) {
        return false;
    }
    if (!readElementNames(text, names, error)) {
        fail(name + ": " + error);
        return false;
    }
    return true;
}

// Standard output as a whole: a short write is a failure, so that a full disk is never taken
// for a configuration written.
bool writeOut(const std::string& text) {
    // One write takes a 16-bit count, so 70000 bytes go out as 65535 and then 4465. A write may
    // also take less than asked, and the loop resumes after what was taken.
    size_t done = 0;
    while (done < text.size()) {
        const size_t left = text.size() - done;
        const uint16_t chunk = left > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(left);
        const dos::Result written = dos::write(dos::stdoutHandle, text.data() + done, chunk);
        // A write that succeeds with nothing taken carries no error code, so a write fault is
        // reported for it; going on would loop forever.
        if (!written.ok || written.value == 0) {
            fail(std::string("standard output: ") +
                 dos::errorText(written.ok ? dos::errorWriteFault : written.value));
            return false;
        }
        done += written.value;
    }
    return true;
}

} // namespace

int importCommand(int argc, const char* const* argv) {
    ImportOptions options;
    if (!readOptions(argc, argv, options)) {
        printErrorLine(usage);
        return 1;
    }
    ElementNames names;
    if (!options.elementsFile.empty() && !readNames(options.elementsFile, names)) {
        return 1;
    }
    std::vector<std::string> sources;
    std::vector<TransponderEntry> entries;
    for (const std::string& file : options.files) {
        if (!readTransponders(file, entries)) {
            return 1;
        }
        // Keeps sources parallel to entries: if the first file gave three entries and the second
        // two, sources[3] and sources[4] name the second. A file without entries adds nothing.
        sources.resize(entries.size(), file);
    }
    ImportedSections sections(names);
    for (size_t i = 0; i < entries.size(); ++i) {
        // A skipped entry is only reported; the exit status stays 0, even when all are skipped and
        // nothing is printed.
        const std::string skipped = sections.add(entries[i]);
        if (!skipped.empty()) {
            fail(sources[i] + ": " + entries[i].label + ": skipped, " + skipped);
        }
    }
    return writeOut(sections.text()) ? 0 : 1;
}
