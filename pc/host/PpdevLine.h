// A printer port's connector on a host parallel port through ppdev (QVLPTn names it,
// /dev/parport0 say). The device is opened when a program first uses the port, so programs that
// never do leave it alone; it is then claimed for this program, and the data and control latches
// and the status lines are reached with ppdev's requests. When the port cannot be had or fails
// (the adapter unplugged) that is said once in the event log, writes are dropped, and the device
// is opened again at most once a second at the next access, which then finds the lines as last
// written. A claim refused because another program has the port is said at every try.
#pragma once

#include "pc/EventQueue.h"
#include "pc/PrinterLine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pc::host {

class PpdevLine : public PrinterLine {
public:
    static constexpr Time reopenInterval = pitHz;

    // What the line does with the device: the system's calls, or a test's fake device.
    struct Device {
        std::function<int(const std::string& path)> open;
        std::function<int(int fd, unsigned long request, void* argument)> control;
        std::function<void(int fd)> close;
    };
    static Device systemDevice();

    PpdevLine(EventQueue& events, std::string path, Device device = systemDevice());
    ~PpdevLine() override;
    PpdevLine(const PpdevLine&) = delete;
    PpdevLine& operator=(const PpdevLine&) = delete;

    void writeData(uint8_t value) override;
    void writeControl(uint8_t value) override;
    uint8_t readStatus() override;

    bool isOpen() const { return fd_ >= 0; }
    // Why the device could not be had, as the event log said it; empty while it works.
    const std::string& problem() const { return problem_; }
    // Whether the last claim was refused: another program has the port.
    bool heldElsewhere() const { return held_; }

private:
    bool openDevice();
    bool reopenIfDue();
    bool request(unsigned long code, void* argument);
    void closeDevice();
    void lose(const std::string& why);
    void loseToAnotherProgram();

    EventQueue& events_;
    std::string path_;
    Device device_;
    int fd_ = -1;
    Time nextTry_ = 0;
    std::string problem_;
    bool held_ = false;
    uint8_t data_ = 0;
    uint8_t control_ = 0;
};

} // namespace pc::host
