// Feeds arbitrary bytes to the configuration reading: the input is split into a quint.cfg and
// a quint.sel in a private directory, then verified, looked up and rewritten.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/ConfigChecker.h"
#include "config/ConfigParser.h"
#include "config/SelectionEditor.h"
#include "pc/host/ScratchContext.h"

namespace {

pc::host::ScratchContext& scratch() {
    static pc::host::ScratchContext context;
    return context;
}

// A satellite name taken from the input, so that lookups can hit its sections.
std::string nameFrom(std::string_view bytes) {
    size_t start = bytes.find("satellite ");
    if (start == std::string_view::npos) {
        return "AO-07";
    }
    std::string_view rest = bytes.substr(start + 10);
    return std::string(rest.substr(0, rest.find_first_of(" \t\r\n\v")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t split = size > 0 ? data[0] * size / 256 : 0;
    pc::host::ScratchContext& context = scratch();
    context.writeFile("quint.cfg", bytes.substr(split));
    context.writeFile("quint.sel", bytes.substr(0, split));

    ConfigChecker checker;
    checker.verify();

    std::string name = nameFrom(bytes);
    ConfigParser parser;
    if (const ModeConfig* found = parser.findModeConfig(name.c_str())) {
        volatile double downlink = found->mainPlanConfig.downlinkFrequency;
        (void)downlink;
    }

    SelectionEditor editor;
    editor.setSelection(name.c_str(), split % 2 ? "B" : "");

    context.takeOutput();
    context.takeErrorOutput(); // a name that is not one word is refused there
    return 0;
}
