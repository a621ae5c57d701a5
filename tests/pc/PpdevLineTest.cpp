// The host printer port on a fake ppdev device: the requests it gets, a port that cannot be
// had, and one that fails and comes back.
#include "pc/host/PpdevLine.h"
#include "pc/EventQueue.h"
#include "pc/Machine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <linux/ppdev.h>
#include <string>
#include <sys/ioctl.h>
#include <vector>

namespace {

using pc::host::PpdevLine;

struct Request {
    unsigned long code;
    // Because the comparison is defaulted, checking a whole vector of these tests the order, the
    // codes and the bytes together.
    int value; // the byte written, or -1
    bool operator==(const Request&) const = default;
};

// A parallel port device that records what it is asked and fails when told to.
struct FakePort {
    // Holds the requests that succeeded. A refused claim or a failing port returns before the
    // push, so those attempts leave no trace here.
    std::vector<Request> requests;
    bool present = true;
    bool failing = false;
    int claimRefused = 0; // the errno of a refused claim, 0 while claims succeed
    int opens = 0;
    uint8_t status = 0x78;

    // Two of the three functions capture this, so the FakePort has to outlive the line that uses
    // them. In these tests the line is a local and the fake a fixture member, so the line goes
    // first.
    PpdevLine::Device device() {
        return {
            [this](const std::string&) {
                ++opens;
                // Set on success as well, where it means nothing. With -1 it supplies the "No such
                // file or directory" that the log test expects.
                errno = ENOENT;
                return present ? 42 : -1;
            },
            [this](int fd, unsigned long code, void* argument) {
                EXPECT_EQ(fd, 42);
                // Tested ahead of the claim and the status, so a failing port refuses whatever it
                // is asked, a new claim included.
                if (failing) {
                    errno = ENODEV;
                    return -1;
                }
                if (code == PPCLAIM && claimRefused != 0) {
                    errno = claimRefused;
                    return -1;
                }
                if (code == PPRSTATUS) {
                    *static_cast<uint8_t*>(argument) = status;
                }
                // The argument is read just for the two write requests. A status read is recorded
                // as -1, since its byte travels the other way, and a claim has no byte to record.
                const bool writes = code == PPWDATA || code == PPWCONTROL;
                requests.push_back({code, writes ? *static_cast<const uint8_t*>(argument) : -1});
                return 0;
            },
            [](int fd) { EXPECT_EQ(fd, 42); }};
    }
};

class PpdevLineTest : public testing::Test {
protected:
    pc::Machine machine;
    // Must follow machine: it makes that machine the current one, and being destroyed first it
    // lets go before the machine ends.
    pc::MachineScope scope{machine};
    pc::EventQueue& events = machine.events();
    FakePort fake;
};

TEST_F(PpdevLineTest, OpenedAndClaimedAtFirstUseThenEveryWriteIsARequest) {
    PpdevLine line(events, "/dev/parport0", fake.device());
    EXPECT_EQ(fake.opens, 0); // a program that never uses the port leaves it alone
    line.writeControl(0x04);
    line.writeData(0x05);
    line.writeData(0x01);
    EXPECT_EQ(line.readStatus(), 0x78);
    // The first write opens the port, which is claimed and then given both sets of lines: control
    // 0x04 as just written and data 0x00, not written yet. The 0x04 is therefore not sent a second
    // time, and the later writes add one request apiece.
    EXPECT_EQ(fake.requests, (std::vector<Request>{{PPCLAIM, -1},
                                                   {PPWCONTROL, 0x04},
                                                   {PPWDATA, 0x00},
                                                   {PPWDATA, 0x05},
                                                   {PPWDATA, 0x01},
                                                   {PPRSTATUS, -1}}));
    EXPECT_TRUE(machine.eventLog().lines().empty());
}

TEST_F(PpdevLineTest, MissingPortIsOneLineAndIsLookedForOnceASecond) {
    fake.present = false;
    PpdevLine line(events, "/dev/parport0", fake.device());
    for (int i = 0; i < 5; ++i) {
        line.writeData(static_cast<uint8_t>(i));
    }
    // With no port to ask, the status is the idle value. This read falls within the same interval
    // as the writes, so it does not cause another open.
    EXPECT_EQ(line.readStatus(), pc::PrinterLine::idleStatus);
    EXPECT_EQ(fake.opens, 1);
    EXPECT_EQ(machine.eventLog().lines(),
              std::vector<std::string>{"Printer port /dev/parport0: No such file or directory"});

    // Virtual time moves just here, which is why the five writes and the read above shared one
    // attempt. The write after the interval makes the second.
    machine.advance(PpdevLine::reopenInterval);
    line.writeData(0x03);
    EXPECT_EQ(fake.opens, 2);
    EXPECT_EQ(machine.eventLog().lines().size(), 1u); // still missing: said once

    fake.present = true;
    machine.advance(PpdevLine::reopenInterval);
    line.writeData(0x04);
    EXPECT_EQ(fake.opens, 3);
    // It starts as the program last left the lines.
    EXPECT_EQ(fake.requests,
              (std::vector<Request>{{PPCLAIM, -1}, {PPWCONTROL, 0x00}, {PPWDATA, 0x04}}));
    EXPECT_EQ(machine.eventLog().lines().back(), "Printer port /dev/parport0 is back");
}

TEST_F(PpdevLineTest, PortThatFailsDropsWritesAndComesBackWithTheLastLines) {
    PpdevLine line(events, "/dev/parport0", fake.device());
    line.writeData(0x04);
    fake.failing = true;
    line.writeData(0x05); // fails: the port is let go
    EXPECT_FALSE(line.isOpen());
    line.writeData(0x06);
    line.writeData(0x07);
    // Three writes are lost but one line is logged. The first failure closes the port, and the
    // next two writes come before the interval is over, so nothing is tried that could fail again.
    EXPECT_EQ(machine.eventLog().lines(),
              std::vector<std::string>{"Printer port /dev/parport0: No such device"});
    fake.failing = false;
    // Drops the requests from before the failure, so that the comparison below sees the reopening
    // alone.
    fake.requests.clear();
    machine.advance(PpdevLine::reopenInterval);
    line.writeControl(0x00);
    EXPECT_TRUE(line.isOpen());
    // Data 0x07 was written while the port was away. It was dropped on the wire but remembered,
    // and it goes out after the claim although the call that reopened the port was a control
    // write.
    EXPECT_EQ(fake.requests,
              (std::vector<Request>{{PPCLAIM, -1}, {PPWCONTROL, 0x00}, {PPWDATA, 0x07}}));
}

// Each selection that fails on the port hears why, as from a serial port another program holds.
TEST_F(PpdevLineTest, ClaimAnotherProgramHasIsToldAtEveryTryUntilItIsLetGo) {
    fake.claimRefused = EBUSY;
    PpdevLine line(events, "/dev/parport0", fake.device());
    line.writeControl(0x04);
    // Falls within the interval of the refused claim, so it neither opens the device nor adds a
    // line. That leaves two opens for the three writes up to the count below.
    line.writeData(0x00);
    EXPECT_FALSE(line.isOpen());
    EXPECT_TRUE(line.heldElsewhere());
    machine.advance(PpdevLine::reopenInterval);
    line.writeControl(0x04);
    EXPECT_TRUE(line.heldElsewhere());
    EXPECT_EQ(fake.opens, 2);
    // Two refused claims give two equal lines, unlike a missing port, which is reported once
    // however often it is looked for.
    EXPECT_EQ(machine.eventLog().lines(),
              std::vector<std::string>(2, "/dev/parport0 is in use by another program"));

    fake.claimRefused = 0;
    machine.advance(PpdevLine::reopenInterval);
    line.writeData(0x01);
    EXPECT_TRUE(line.isOpen());
    EXPECT_FALSE(line.heldElsewhere());
    EXPECT_EQ(machine.eventLog().lines().back(), "Printer port /dev/parport0 is back");
}

TEST_F(PpdevLineTest, DeviceThatIsNoParallelPortIsSaidSo) {
    // No fake is passed, so the real device functions run. /dev/null can be opened but does not
    // answer parallel port requests, and this must not be mistaken for a port that another program
    // holds.
    PpdevLine line(pc::machine().events(), "/dev/null");
    line.writeData(0x01);
    EXPECT_FALSE(line.isOpen());
    EXPECT_FALSE(line.heldElsewhere());
    EXPECT_EQ(machine.eventLog().lines(),
              std::vector<std::string>{"Printer port /dev/null: not a parallel port"});
}

} // namespace
