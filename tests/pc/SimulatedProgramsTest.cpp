// Software interrupts between simulated programs: ownership of a vector, its entry record, calls
// with registers and the caller's data, hooks that pass calls on, and owners that end.
#include "pc/SimulatedPrograms.h"
#include "pc/Interrupts.h"
#include "pc/Machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using pc::Machine;
using pc::Registers;

constexpr uint8_t api = 0x64;
// The name sits at offset 10 in both records, which is where signatureAt reads.
constexpr uint8_t ownerRecord[] = {0x90, 0xEA, 1,   2,   3,   4,   0,   0,   0, 0,
                                   'R',  'a',  'd', 'i', 'o', 'D', 'R', 'V', 0};
constexpr uint8_t hookRecord[] = {0x90, 0xEA, 0, 0, 0, 0, 0, 0, 0, 0, 'H', 'o', 'o', 'k', 0};

// Handlers are plain functions, so what they observe goes into globals. SetUp resets servedBy and
// hookCalls; the others keep the values of the last call.
Machine* servedBy = nullptr;
std::string lastName;
std::size_t lastSize = 0;
bool lastTerminated = false;

// AH=01h: the name at DS:DX, AX = its length; AH=02h: AX = BX + CX; AH=04h: the whole answer
// buffer is 7s, AX = its size. Others untouched.
void ownerHandler(Registers& regs, std::span<const uint8_t> data) {
    servedBy = &pc::machine();
    lastSize = data.size();
    // Looks one byte past the span. The caller's data need not end in a zero, so the window has to
    // supply one, and the name below is read as a C string on the strength of it.
    lastTerminated = data.data()[data.size()] == 0;
    if (regs.ah() == 0x01) {
        lastName = reinterpret_cast<const char*>(data.data());
        regs.ax = static_cast<uint16_t>(lastName.size());
    } else if (regs.ah() == 0x02) {
        regs.ax = static_cast<uint16_t>(regs.bx + regs.cx);
    } else if (regs.ah() == 0x04) {
        // Fetched during the call, for it belongs to the call being served. If the caller gave no
        // buffer it is empty: the fill does nothing and AX becomes 0.
        const std::span<uint8_t> answer = pc::answerBuffer();
        std::fill(answer.begin(), answer.end(), 7);
        regs.ax = static_cast<uint16_t>(answer.size());
    }
}

// Must be set before the hook's vector is called, as hookHandler passes calls on to it. SetUp does
// not reset it.
pc::Vector previousOwner;
int hookCalls = 0;

// AH=06h is the hook's own; everything else goes on to the owner it replaced.
void hookHandler(Registers& regs, std::span<const uint8_t> data) {
    // Counts before looking at AH, so calls passed on and calls answered here both add one.
    ++hookCalls;
    if (regs.ah() == 0x06) {
        regs.ax = static_cast<uint16_t>(hookCalls);
        return;
    }
    // The same registers are handed on by reference, so the owner's AX reaches the caller through
    // the hook.
    dos::chainTo(previousOwner, regs, data);
}

// For a null vector or one whose owner has ended the result is zeros at the full length, not an
// empty string, so the tests compare with std::string(8, '\0').
std::string signatureAt(const pc::Vector& v, std::size_t length) {
    std::string s(length, '\0');
    dos::readVectorTarget(v, 10, std::span(reinterpret_cast<uint8_t*>(s.data()), length));
    return s;
}

class SimulatedPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        servedBy = nullptr;
        hookCalls = 0;
        // A vector belongs to the machine current when it is set, so the owner's is made current
        // for this and the previous one comes back at the end.
        pc::MachineScope scope(*owner);
        dos::setVector(api, pc::Vector(ownerHandler, ownerRecord));
    }
    // Makes the call as the given machine. BX and CX are 40 and 2, so AH=02h gives 42, and SI
    // holds a value no handler here touches, to show that it comes back. Whether anyone answered
    // is left in called.
    Registers call(Machine& from, uint8_t ah, std::span<const uint8_t> data = {},
                   std::span<uint8_t> answer = {}) {
        pc::MachineScope scope(from);
        Registers regs;
        regs.setAh(ah);
        regs.bx = 40;
        regs.cx = 2;
        regs.si = 0x1234;
        called = dos::callInterrupt(api, regs, data, answer);
        return regs;
    }

    pc::SimulatedPrograms programs;
    // Held by pointer so that a test can end the owner while the caller goes on. programs is
    // declared first because both machines are built on it.
    std::unique_ptr<Machine> owner = std::make_unique<Machine>(programs);
    Machine caller{programs};
    bool called = false;
};

TEST_F(SimulatedPrograms, AnotherProgramSeesTheOwnersRecordAndCallsIt) {
    pc::MachineScope scope(caller);
    const pc::Vector v = dos::getVector(api);
    ASSERT_TRUE(v.isRemote());
    EXPECT_EQ(signatureAt(v, 8), "RadioDRV");
    uint8_t head[2];
    dos::readVectorTarget(v, 0, head);
    EXPECT_EQ(head[0], 0x90);
    EXPECT_EQ(head[1], 0xEA);

    const char name[] = "AO-07";
    // The 6 bytes include the terminator; the handler measures the name up to it and answers 5.
    const Registers r = call(caller, 0x01, std::span(reinterpret_cast<const uint8_t*>(name), 6));
    EXPECT_TRUE(called);
    EXPECT_EQ(r.ax, 5);
    EXPECT_EQ(r.si, 0x1234);
    EXPECT_EQ(lastName, "AO-07");
    EXPECT_EQ(servedBy, owner.get()); // the owner's machine is current while it serves
    EXPECT_EQ(&pc::machine(), &caller);
}

TEST_F(SimulatedPrograms, OwnerSeesItsOwnHandler) {
    pc::MachineScope scope(*owner);
    // Within its own machine the vector equals the one that was set, handler and record, where
    // another machine gets a remote one.
    EXPECT_EQ(dos::getVector(api), pc::Vector(ownerHandler, ownerRecord));
}

TEST_F(SimulatedPrograms, DataWindowIsBoundedAndAlwaysTerminated) {
    // Longer than the window, so the handler gets a cut span. AH=03h matches none of its branches,
    // leaving just the size and the terminator recorded.
    std::vector<uint8_t> big(300, 'x');
    call(caller, 0x03, big);
    EXPECT_EQ(lastSize, pc::dataWindowSize);
    EXPECT_TRUE(lastTerminated);
    // No zero in the caller's array: the name ends at "abc" thanks to the zero added by the
    // window.
    const uint8_t unterminated[3] = {'a', 'b', 'c'};
    call(caller, 0x01, unterminated);
    EXPECT_EQ(lastName, "abc");
}

// The handler answers into the caller's buffer, cut to the answer window; the rest of the buffer
// is cleared, and a call without one leaves the handler none to write to.
TEST_F(SimulatedPrograms, AnswerReachesTheCallersBufferWithinTheWindow) {
    // 0xAA differs from the 7 the handler writes and from the 0 of a cleared byte, so an untouched
    // byte would show.
    std::vector<uint8_t> small(16, 0xAA);
    EXPECT_EQ(call(caller, 0x04, {}, small).ax, 16);
    EXPECT_EQ(small, std::vector<uint8_t>(16, 7));

    std::vector<uint8_t> big(pc::answerWindowSize + 8, 0xAA);
    EXPECT_EQ(call(caller, 0x04, {}, big).ax, pc::answerWindowSize);
    // The last byte inside the window has the answer and the first one beyond it is cleared, which
    // pins the edge from both sides.
    EXPECT_EQ(big[pc::answerWindowSize - 1], 7);
    EXPECT_EQ(big[pc::answerWindowSize], 0);

    EXPECT_EQ(call(caller, 0x04).ax, 0);
    EXPECT_TRUE(pc::answerBuffer().empty());
}

TEST_F(SimulatedPrograms, EndedOwnerReadsAsNullAndSavedVectorsGoDead) {
    pc::MachineScope scope(caller);
    const pc::Vector saved = dos::getVector(api);
    // Ends the owner while saved still refers to it. The vector reads as null from then on, and
    // the saved copy has to be harmless to read and to chain to.
    owner.reset();
    EXPECT_TRUE(dos::getVector(api).isNull());
    EXPECT_EQ(signatureAt(saved, 8), std::string(8, '\0'));
    Registers regs;
    regs.ax = 0x0102;
    // The false result is how a hook learns that nobody is left behind it; the registers stay as
    // they were.
    EXPECT_FALSE(dos::chainTo(saved, regs));
    EXPECT_EQ(regs.ax, 0x0102);
    EXPECT_FALSE(dos::callInterrupt(api, regs));
}

TEST_F(SimulatedPrograms, HookPassesCallsOnAndCanGiveTheVectorBack) {
    // Declared outside the inner blocks, so the hook's machine lives until the end of the test
    // while being current just inside them.
    Machine hook(programs);
    {
        pc::MachineScope scope(hook);
        // Saved before the vector is replaced. The other way round the hook would find itself here
        // and chain to itself without end.
        previousOwner = dos::getVector(api);
        dos::setVector(api, pc::Vector(hookHandler, hookRecord));
    }
    pc::MachineScope scope(caller);
    EXPECT_EQ(signatureAt(dos::getVector(api), 4), "Hook");
    EXPECT_EQ(call(caller, 0x02).ax, 42); // the owner's result, through the hook
    EXPECT_EQ(servedBy, owner.get());
    // The second call to reach the hook, answered by it with its own count; the first was passed
    // on for the 42.
    EXPECT_EQ(call(caller, 0x06).ax, 2);

    {
        pc::MachineScope hookScope(hook);
        // Given back from the hook's machine, yet the owner's record is seen again and the next
        // call leaves hookCalls at 2.
        dos::setVector(api, previousOwner);
    }
    EXPECT_EQ(signatureAt(dos::getVector(api), 8), "RadioDRV");
    call(caller, 0x02);
    EXPECT_EQ(hookCalls, 2);
}

TEST_F(SimulatedPrograms, SettingNullGivesTheVectorUp) {
    {
        pc::MachineScope scope(*owner);
        dos::setVector(api, pc::Vector());
    }
    pc::MachineScope scope(caller);
    EXPECT_TRUE(dos::getVector(api).isNull());
    // Nobody owns the vector now, so called turns false.
    call(caller, 0x02);
    EXPECT_FALSE(called);
}

// Vectors 0x0C and 0x1C are raised by a program's own machine, the serial interrupt and the timer
// tick, so another program must not find them, unlike the one at 0x64.
TEST_F(SimulatedPrograms, HardwareVectorsStayWithTheirProgram) {
    pc::MachineScope scope(*owner);
    dos::setVector(0x0C, pc::Vector(ownerHandler));
    dos::setVector(0x1C, pc::Vector(ownerHandler));
    pc::MachineScope callerScope(caller);
    EXPECT_TRUE(dos::getVector(0x0C).isNull());
    EXPECT_TRUE(dos::getVector(0x1C).isNull());
}

TEST_F(SimulatedPrograms, UnownedVectorCallsNothing) {
    pc::MachineScope scope(caller);
    Registers regs;
    regs.ax = 0x0600;
    EXPECT_FALSE(dos::callInterrupt(0x63, regs));
    EXPECT_EQ(regs.ax, 0x0600);
    EXPECT_EQ(signatureAt(dos::getVector(0x63), 8), std::string(8, '\0'));
}

} // namespace
