#include "config/SelectionEditor.h"

#include <cstring>

#include "config/ConfigText.h"
#include "config/SelectedMode.h"
#include "config/StandardOutput.h"
#include "pc/Dos.h"

namespace {

constexpr const char* temporaryPrefix = "quint.tmp";

bool writeText(uint16_t handle, const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        uint16_t chunk = length > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(length);
        dos::Result written = dos::write(handle, text, chunk);
        // A short count means the disk is full.
        if (!written.ok || written.value != chunk) {
            return false;
        }
        text += chunk;
        length -= chunk;
    }
    return true;
}

bool writeSelection(uint16_t handle, const char* name, const char* modeName) {
    return writeText(handle, name) && writeText(handle, " ") && writeText(handle, modeName) &&
           writeText(handle, "\r\n");
}

// The new file is on the disk before it takes the old one's place.
bool finishTemporary(uint16_t handle) {
    bool committed = dos::commit(handle).ok;
    bool closed = dos::close(handle).ok;
    return committed && closed;
}

uint16_t giveUp(const char* temporary, const char* message) {
    dos::remove(temporary);
    printLine(message);
    return 0;
}

} // namespace

bool SelectionEditor::copySelections(uint16_t temporary, const char* name, const char* modeName,
                                     bool& found) {
    bool written = true;
    for (const char* satellite; written && (satellite = reader.nextLine());) {
        const char* recorded = reader.nextToken();
        const char* mode = recorded ? recorded : "";
        if (config::sameName(satellite, name)) {
            found = true;
            mode = modeName;
        }
        written = writeSelection(temporary, satellite, mode);
    }
    reader.close();
    return written;
}

// A name is written as one token; anything else would read back as another satellite or mode.
bool SelectionEditor::refusesName(const char* name, const char* modeName) const {
    if (!reader.isOneToken(name)) {
        printErrorLine("Error, a satellite name is one word without blanks or tabs");
        return true;
    }
    if (*modeName != '\0' && !reader.isOneToken(modeName)) {
        printErrorLine("Error, a transponder mode name is one word without blanks or tabs");
        return true;
    }
    return false;
}

uint16_t SelectionEditor::setSelection(const char* name, const char* modeName) {
    if (refusesName(name, modeName)) {
        return 0;
    }
    // Held across the read, the write and the rename, so that a rewrite at the same time waits
    // and both land.
    dos::Result locked = dos::lock(selectionFileName);
    if (!locked.ok) {
        printLine("Error, can't lock quint.sel");
        return 0;
    }
    uint16_t result = rewrite(name, modeName);
    dos::close(locked.value);
    return result;
}

uint16_t SelectionEditor::rewrite(const char* name, const char* modeName) {
    // The lock has made quint.sel if it was missing; one that cannot be read now would lose
    // every other satellite's line.
    if (!reader.open(selectionFileName)) {
        printLine("Error, can't read quint.sel");
        return 0;
    }
    char temporaryName[dos::temporaryNameSize];
    dos::Result created = dos::createTemporary(temporaryPrefix, temporaryName);
    if (!created.ok) {
        reader.close();
        printLine("Error, can't create a temp file");
        return 0;
    }
    uint16_t temporary = created.value;
    bool found = false;
    bool written = copySelections(temporary, name, modeName, found) &&
                   (found || writeSelection(temporary, name, modeName));
    if (!finishTemporary(temporary) || !written) {
        return giveUp(temporaryName, "Error, can't write the temp file");
    }
    // One atomic step: quint.sel is always either the old file or the new one.
    if (!dos::rename(temporaryName, selectionFileName).ok) {
        return giveUp(temporaryName, "Error, can't replace quint.sel");
    }
    return 1;
}
