#include "config/SelectionEditor.h"

#include <cstring>

#include "config/ConfigText.h"
#include "config/SelectedMode.h"
#include "config/StandardOutput.h"
#include "pc/Dos.h"

namespace {

constexpr const char* temporaryFileName = "quint.tmp";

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

uint16_t giveUp(const char* message) {
    dos::remove(temporaryFileName);
    printLine(message);
    return 0;
}

} // namespace

bool SelectionEditor::copySelections(uint16_t temporary, const char* name, const char* modeName,
                                     bool& found) {
    if (!reader.open(selectionFileName)) {
        return true;
    }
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

uint16_t SelectionEditor::setSelection(const char* name, const char* modeName) {
    dos::Result created = dos::create(temporaryFileName);
    if (!created.ok) {
        printLine("Error, can't create a temp file");
        return 0;
    }
    uint16_t temporary = created.value;
    bool found = false;
    bool written = copySelections(temporary, name, modeName, found) &&
                   (found || writeSelection(temporary, name, modeName));
    if (!finishTemporary(temporary) || !written) {
        return giveUp("Error, can't write the temp file");
    }
    // One atomic step: quint.sel is always either the old file or the new one.
    if (!dos::rename(temporaryFileName, selectionFileName).ok) {
        return giveUp("Error, can't replace quint.sel");
    }
    return 1;
}
