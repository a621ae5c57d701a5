// A simulated device wired to LPT n of a simulated machine: a printer port at the port's usual
// base, listed in the BIOS table, whose data-line writes are recorded and handed to the device.
#pragma once

#include "pc/Machine.h"
#include "pc/PrinterPort.h"
#include "pc/RecordedPrinterLine.h"

namespace sim {

class PrinterConnection {
public:
    PrinterConnection(pc::Machine& machine, int lptNumber,
                      pc::RecordedPrinterLine::Listener toDevice = {});
    ~PrinterConnection();
    PrinterConnection(const PrinterConnection&) = delete;
    PrinterConnection& operator=(const PrinterConnection&) = delete;

    pc::RecordedPrinterLine& line() { return line_; }
    pc::PrinterPort& port() { return port_; }

private:
    pc::Machine& machine_;
    int lptNumber_;
    pc::RecordedPrinterLine line_;
    pc::PrinterPort port_;
};

} // namespace sim
