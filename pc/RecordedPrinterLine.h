// A simulated device on a printer port: every write of the data lines is kept with the BIOS
// tick it happened at, and handed to the device when one listens.
#pragma once

#include "pc/BiosDataArea.h"
#include "pc/PrinterLine.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

class RecordedPrinterLine : public PrinterLine {
public:
    struct Write {
        uint32_t tick;
        uint8_t data;
        bool operator==(const Write&) const = default;
    };
    using Listener = std::function<void(uint8_t data)>;

    explicit RecordedPrinterLine(const BiosDataArea& bios, Listener listener = {})
        : bios_(bios), listener_(std::move(listener)) {}

    void writeData(uint8_t value) override;
    void writeControl(uint8_t value) override { control_ = value; }
    uint8_t readStatus() override { return status_; }

    void setStatus(uint8_t status) { status_ = status; }
    const std::vector<Write>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }
    uint8_t control() const { return control_; }

private:
    const BiosDataArea& bios_;
    Listener listener_;
    std::vector<Write> writes_;
    uint8_t status_ = idleStatus;
    uint8_t control_ = 0;
};

} // namespace pc
