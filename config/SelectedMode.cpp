/*
 * Scans quint.sel for the first line that names the satellite, ignoring case, and returns its
 * second word. The reader is closed afterwards, ready to open another file.
 */
#include "config/SelectedMode.h"

#include "config/ConfigText.h"

SelectedModeName selectedMode(LineReader& reader, const char* name) {
    SelectedModeName result{};
    if (!reader.open(selectionFileName)) {
        return result;
    }
    while (!reader.atEnd()) {
        const char* satellite = reader.nextLine();
        // nextLine gives null when only blank or comment lines were left.
        if (satellite && config::sameName(satellite, name)) {
            const char* mode = reader.nextToken();
            config::copyCut(result.text, mode ? mode : "", selectedModeLength);
            break;
        }
    }
    reader.close();
    return result;
}
