#include "pc/PrinterPort.h"

#include "pc/Machine.h"

namespace pc {

namespace {
// Data-line writes made in one go trace as one burst.
constexpr Time traceQuiet = fromMicroseconds(1000);
} // namespace

PrinterPort::PrinterPort(Machine& machine, uint16_t base, PrinterLine& line)
    : machine_(machine), base_(base), line_(line) {
    machine_.bus().attach(base_, registerCount, *this);
}

PrinterPort::~PrinterPort() {
    machine_.bus().detach(*this);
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
        machine_.wireTrace().record(base_, WireTrace::Direction::sent, value, traceQuiet);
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
