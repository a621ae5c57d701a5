// The element file reader and the propagator on arbitrary input: the first line names the
// satellite to find in the rest, or the rest is read as lines 1 and 2. A set that is taken is
// propagated across its useful range, so that no element values the reader lets through can crash
// the propagator or loop it.
#include "orbit/Sgp4.h"
#include "elements/TwoLineElements.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Random bytes rarely carry a right checksum: the propagator also gets what the columns hold.
bool readIgnoringChecksums(std::string_view lines, orbit::TwoLineElements& elements) {
    const size_t end = lines.find('\n');
    return end != std::string_view::npos &&
           !orbit::parseElements(lines.substr(0, end), lines.substr(end + 1), elements,
                                 orbit::Checksum::ignored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        return 0;
    }
    const std::string_view rest = text.substr(end + 1);
    orbit::TwoLineElements elements;
    if (orbit::findElements(rest, text.substr(0, end), elements).outcome !=
            orbit::ElementSearch::Outcome::found &&
        !readIgnoringChecksums(rest, elements)) {
        return 0;
    }
    orbit::Sgp4 sgp4(elements);
    if (sgp4.initError() != orbit::PropagationError::none) {
        return 0;
    }
    for (const double minutes : {-1440.0, 0.0, 90.0, 1440.0, 10080.0}) {
        sgp4.propagate(minutes);
    }
    return 0;
}
