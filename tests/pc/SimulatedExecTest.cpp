// Programs of a simulated host executed in-process: each runs on a machine of its own, its end
// returns to the program that started it with the return code DOS gives, and a resident one
// keeps serving its vector afterwards.
#include "pc/Interrupts.h"
#include "pc/Machine.h"
#include "pc/Process.h"
#include "pc/SimulatedPrograms.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

using pc::Machine;
using pc::Registers;

constexpr uint8_t api = 0x64;
// The text starts at offset 10, where the test of the resident program reads its eight characters.
// A byte added ahead of it would shift what that read finds.
constexpr uint8_t residentRecord[] = {0x90, 0xEA, 0,   0,   0,   0,   0,   0,   0, 0,
                                      'R',  'a',  'd', 'i', 'o', 'D', 'R', 'V', 0};

// What the last program saw of itself while it ran.
struct Seen {
    Machine* machine = nullptr;
    bool startedByProgram = false;
    std::string path;
    std::vector<std::string> args;
};
// The programs are plain functions run in this process, so they leave what they saw in globals for
// the test to inspect.
Seen seen;
Machine* servedBy = nullptr;

// Has to be called from inside the running program, because it asks for the machine current at
// that moment. The arguments are copied into strings, so they can be compared after the program
// has ended.
void look(std::span<const char* const> args) {
    seen = {&pc::machine(), dos::startedByProgram(), dos::programPath(),
            std::vector<std::string>(args.begin(), args.end())};
}

uint8_t returnsSeven(std::span<const char* const> args) {
    look(args);
    return 7;
}

uint8_t exitsWithNine(std::span<const char* const> args) {
    look(args);
    // Does not come back, which is why no return follows in a function that has to give a value.
    // The same goes for terminateAndStayResident.
    dos::exit(9);
}

void residentHandler(Registers& regs, std::span<const uint8_t>) {
    servedBy = &pc::machine();
    regs.ax = 0x1234;
}

uint8_t staysResidentWithFour(std::span<const char* const> args) {
    look(args);
    dos::setVector(api, pc::Vector(residentHandler, residentRecord));
    dos::terminateAndStayResident(4);
}

// Leaves a vector behind without staying resident, the counterpart of staysResidentWithFour.
uint8_t setsItsVectorAndReturns(std::span<const char* const>) {
    dos::setVector(api, pc::Vector(residentHandler, residentRecord));
    return 0;
}

class SimulatedExec : public ::testing::Test {
protected:
    void SetUp() override {
        // Globals outlive a test, so results of the previous one are wiped here.
        seen = {};
        servedBy = nullptr;
        programs.install("/bin/returns", returnsSeven);
        programs.install("/bin/exits", exitsWithNine);
        programs.install("/bin/resident", staysResidentWithFour);
        programs.install("/bin/owner", setsItsVectorAndReturns);
    }

    // The order of these three matters: parent is built on programs, and scope makes parent
    // current. Destruction runs the other way.
    pc::SimulatedPrograms programs;
    Machine parent{programs};
    pc::MachineScope scope{parent};
};

TEST_F(SimulatedExec, ChildRunsOnItsOwnMachineAndItsEndGivesTheReturnCode) {
    struct Case {
        const char* path;
        uint16_t returnCode;
    };
    // The low byte is the value the program gave and the high byte tells how it ended. The
    // resident program passes 4 and ends in way 3, hence 0x0304; a return and an exit both have 0
    // on top.
    const Case cases[] = {
        {"/bin/returns", 0x0007},  // returning from its main
        {"/bin/exits", 0x0009},    // dos::exit
        {"/bin/resident", 0x0304}, // terminate and stay resident
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const char* const args[] = {"one", "two"};
        const dos::Result r = dos::execute(c.path, args);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(dos::returnCode(), c.returnCode);
        EXPECT_NE(seen.machine, &parent);
        EXPECT_TRUE(seen.startedByProgram);
        EXPECT_EQ(seen.path, c.path);
        EXPECT_EQ(seen.args, (std::vector<std::string>{"one", "two"}));
        EXPECT_EQ(&pc::machine(), &parent); // the starter goes on where it was
    }
    // Asked on the parent's machine, which no program started, so the true seen in the children
    // belongs to them and not to the process.
    EXPECT_FALSE(dos::startedByProgram());
}

TEST_F(SimulatedExec, ResidentChildServesItsVectorOnItsOwnMachine) {
    // Shows that the vector found later was set by the child.
    EXPECT_TRUE(dos::getVector(api).isNull());
    ASSERT_TRUE(dos::execute("/bin/resident").ok);
    ASSERT_EQ(dos::returnCode(), 0x0304);
    // The child has ended as far as execute is concerned, but its machine lives on to serve the
    // vector. The address is kept to compare with servedBy.
    Machine* resident = seen.machine;

    uint8_t signature[8];
    dos::readVectorTarget(dos::getVector(api), 10, signature);
    EXPECT_EQ(std::string(signature, signature + 8), "RadioDRV");
    Registers regs;
    regs.setAh(0x02);
    ASSERT_TRUE(dos::callInterrupt(api, regs));
    EXPECT_EQ(regs.ax, 0x1234);
    // The handler runs with the resident's machine current although the parent made the call, and
    // the parent is current again once it returns.
    EXPECT_EQ(servedBy, resident);
    EXPECT_EQ(&pc::machine(), &parent);
}

TEST_F(SimulatedExec, VectorOfAChildThatEndsNormallyGoesWithIt) {
    ASSERT_TRUE(dos::execute("/bin/owner").ok);
    EXPECT_EQ(dos::returnCode(), 0x0000);
    EXPECT_TRUE(dos::getVector(api).isNull());
    Registers regs;
    EXPECT_FALSE(dos::callInterrupt(api, regs));
}

TEST_F(SimulatedExec, ProgramNotInstalledIsNotFoundAndKeepsTheLastReturnCode) {
    // Leaves a return code of 7, so that the failed start below can be seen not to change it.
    ASSERT_TRUE(dos::execute("/bin/returns").ok);
    const dos::Result r = dos::execute("/bin/missing");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, dos::errorFileNotFound);
    EXPECT_EQ(dos::returnCode(), 0x0007);
}

} // namespace
