/*
 * Stores each data write with its tick before calling any listener.
 */
#include "pc/RecordedPrinterLine.h"

namespace pc {

void RecordedPrinterLine::writeData(uint8_t value) {
    writes_.push_back({bios_.dword(BiosDataArea::tickCount), value});
    if (listener_) {
        listener_(value);
    }
}

} // namespace pc
