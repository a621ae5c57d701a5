#include "pc/PrinterPort.h"

namespace pc {

PrinterPort::PrinterPort(IoBus& bus, uint16_t base, PrinterLine& line)
    : bus_(bus), base_(base), line_(line) {
    bus_.attach(base_, registerCount, *this);
}

PrinterPort::~PrinterPort() {
    bus_.detach(*this);
}

// Both latches read back what was written to them.
uint8_t PrinterPort::read(uint16_t offset) {
    switch (offset) {
    case data:
        return data_;
    case status:
        return line_.readStatus();
    default:
        return control_;
    }
}

void PrinterPort::write(uint16_t offset, uint8_t value) {
    switch (offset) {
    case data:
        data_ = value;
        line_.writeData(value);
        break;
    case control:
        control_ = value;
        line_.writeControl(value);
        break;
    default:
        break; // the status lines are inputs
    }
}

} // namespace pc
