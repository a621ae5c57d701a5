// The resident entry on simulated programs: start-up and its exit codes, the entry records other
// programs read, the radio API's register protocol, the orbit hook in front of an orbit driver,
// the timer tick, and leaving residence.
#include "tsr/ResidentEntry.h"
#include "radio/PortSlots.h"

#include "api/ResidentInterface.h"
#include "api/StationStatus.h"
#include "pc/Dos.h"
#include "pc/Interrupts.h"
#include "pc/Machine.h"
#include "pc/SimulatedPrograms.h"
#include "pc/host/ScratchContext.h"
#include "tsr/Resident.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using pc::Machine;
using pc::Registers;

// Interrupt numbers used when QVRAD and QVORB are unset. The constant api does not hide the
// namespace api, because a name before :: is looked up only among namespaces and types.
constexpr uint8_t api = 0x64;
constexpr uint8_t orbit = 0x63;

// A section without radio lines: every radio a null radio, so each sequence ends within a tick.
constexpr const char* station = "satellite AO-91\n"
                                "uplink 435.250 fm\n"
                                "downlink 145.960 fm\n";

// The signature starts at offset 10. Bytes 2 to 5, the jump address, stay zero, which is how the
// start-up test tells this record from the hook's. The foreign record's text ends at offset 15,
// where this one goes on with 'D'.
constexpr uint8_t orbitRecord[] = {0x90, 0xEA, 0,   0,   0,   0,   0,   0,   0,   0,
                                   'R',  'o',  't', 'o', 'r', 'D', 'R', 'V', '+', 'O',
                                   'r',  'b',  'i', 't', 'D', 'R', 'V', 0};
constexpr uint8_t foreignRecord[] = {0x90, 0xEA, 0,   0,   0,   0,   0,   0,
                                     0,    0,    'R', 'o', 't', 'o', 'r', 0};

// What reached the orbit driver: AH:AL of each call and the resident handlers active then.
struct OrbitCall {
    // AX as the driver received it, with the function in AH.
    uint16_t ax;
    // 1 for a call the hook makes itself while it is handling one, 0 for the caller's own call
    // passed on.
    uint16_t depth;
    bool operator==(const OrbitCall&) const = default;
};
// Global because orbitDriver is a plain function without access to the fixture; SetUp empties it
// for each test.
std::vector<OrbitCall> orbitCalls;
// Differs from the 0x1111 that call() loads into BX, so finding it there proves the driver's
// result came back.
constexpr uint16_t orbitAnswer = 0x4F4B;

// Changes BX alone, so any other register that differs after a call was changed on the way.
void orbitDriver(Registers& regs, std::span<const uint8_t>) {
    orbitCalls.push_back({regs.ax, resident::handlerDepth});
    regs.bx = orbitAnswer;
}

// A null value removes the variable, which the tests keep apart from setting it to an empty
// string.
void setVariable(const char* name, const char* value) {
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

// Reads part of the entry record that vector n points at, as seen by the program whose
// MachineScope is open; callers open one first. The result keeps zero bytes, so expected values
// that contain them need an explicit length.
std::string bytesAt(uint8_t n, uint16_t offset, std::size_t count) {
    std::string s(count, '\0');
    dos::readVectorTarget(dos::getVector(n), offset,
                          std::span(reinterpret_cast<uint8_t*>(s.data()), count));
    return s;
}

// Counts the terminating zero as part of the data. The text must not be null.
std::span<const uint8_t> textData(const char* text) {
    return {reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1};
}

// Plays three programs on one simulated PC: the orbit driver, the resident and a caller. Each
// action opens a MachineScope for the program that performs it, since vectors are set and read on
// behalf of the current program. A test normally starts the orbit driver, installs the resident
// and then calls its interrupts from callerMachine.
class ResidentEntryTest : public testing::Test {
protected:
    void SetUp() override {
        resident::reset();
        orbitCalls.clear();
        setVariable("QVRAD", nullptr);
        setVariable("QVORB", nullptr);
        caller.writeFile("quint.cfg", station);
    }
    // The environment belongs to the whole test process, so these variables would reach later
    // tests. This runs before the members are destroyed, so the resident is reset while its
    // machines still exist.
    void TearDown() override {
        setVariable("QVRAD", nullptr);
        setVariable("QVORB", nullptr);
        resident::reset();
    }

    void startOrbitDriver(const uint8_t* record = orbitRecord,
                          std::size_t size = sizeof orbitRecord) {
        pc::MachineScope scope(orbitMachine);
        dos::setVector(orbit, pc::Vector(orbitDriver, std::span(record, size)));
    }
    // Returns the start-up exit code; 0 means the resident is installed.
    uint8_t install() {
        pc::MachineScope scope(tsrMachine);
        return resident::install();
    }
    // The driver has to come first, because start-up with the default settings refuses to install
    // without one. A failed ASSERT leaves only this helper, not the test that called it.
    void installWithOrbitDriver() {
        startOrbitDriver();
        ASSERT_EQ(install(), 0);
    }
    // A call from another program, as quint or a tracking program makes it.
    Registers call(uint8_t n, uint16_t ax, std::span<const uint8_t> data = {}) {
        pc::MachineScope scope(callerMachine);
        Registers regs;
        regs.ax = ax;
        // Every register gets its own value, so a test can tell which one a handler changed or
        // mixed up.
        regs.bx = 0x1111;
        regs.cx = 0x2222;
        regs.dx = 0x3333;
        regs.si = 0x4444;
        regs.di = 0x5555;
        regs.ds = 0x6666;
        regs.flags = 0x0202;
        EXPECT_TRUE(dos::callInterrupt(n, regs, data));
        return regs;
    }
    // Puts the function in AH and 0x77 in AL. A function that returns no result leaves AX as it
    // was: AH 03h comes back as 0x0377.
    uint16_t callApi(uint8_t ah, std::span<const uint8_t> data = {}) {
        return call(api, static_cast<uint16_t>(ah << 8 | 0x77), data).ax;
    }

    pc::host::ScratchContext caller;
    // Declared before the machines built on it, so it is destroyed after them.
    pc::SimulatedPrograms programs;
    Machine orbitMachine{programs};
    Machine tsrMachine{programs};
    Machine callerMachine{programs};
};

TEST_F(ResidentEntryTest, StartUpChecksTheApiVectorAndTheOrbitDriverBeforeHookingAnything) {
    struct Case {
        const char* what;
        // Null leaves the variable unset, which selects the default vector, as an empty QVRAD
        // does.
        const char* qvrad;
        // Null means the default 63h, where a driver is then required; "0" means no orbit hook,
        // even if a driver is there.
        const char* qvorb;
        bool orbitDriver;
        bool apiTaken;
        uint8_t code;
        // The vector inspected afterwards, whether or not start-up succeeded; 0 where QVRAD gives
        // no usable vector.
        uint8_t apiVector;
        bool hooksOrbit;
    };
    // Both variables are read as hexadecimal, with or without 0x. QVORB "163" is 163h: not 0 as a
    // 16-bit value, so a hook is wanted, and its low byte 63h is where the driver sits. QVORB "62"
    // finds no driver, because the test's driver is on 63h.
    const Case cases[] = {
        {"defaults with an orbit driver", nullptr, nullptr, true, false, 0, api, true},
        {"no orbit driver on 63h", nullptr, nullptr, false, false, api::noOrbitDriver, api, false},
        {"no orbit driver wanted", nullptr, "0", true, false, 0, api, false},
        {"orbit driver wanted elsewhere", nullptr, "62", true, false, api::noOrbitDriver, api,
         false},
        {"API taken", nullptr, nullptr, true, true, api::apiInterruptInUse, api, false},
        {"API taken is checked first", nullptr, nullptr, false, true, api::apiInterruptInUse, api,
         false},
        {"API moved", "0x65", "0", false, true, 0, 0x65, false},
        {"API set empty", "", "0", false, false, 0, api, false},
        // Vectors that hold the PC's own handlers, and what a mistyped QVRAD reads as.
        {"API on the BIOS's vectors", "2F", "0", false, false, api::apiInterruptInUse, 0x2F, false},
        {"API on the slave IRQs' vectors", "70", "0", false, false, api::apiInterruptInUse, 0x70,
         false},
        {"API on the last slave IRQ", "77", "0", false, false, api::apiInterruptInUse, 0x77, false},
        {"API just past the slave IRQs", "78", "0", false, false, 0, 0x78, false},
        {"API not hexadecimal", "x64", "0", false, false, api::apiInterruptInUse, 0, false},
        {"API decimal 100 read as 100h", "100", "0", false, false, api::apiInterruptInUse, 0,
         false},
        // 16 bits are tested for 0, the low 8 are the vector.
        {"QVORB beyond a byte", nullptr, "163", true, false, 0, api, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new PC for each row, so vectors taken in one row cannot affect the next.
        pc::SimulatedPrograms others;
        Machine driver(others), tsr(others), taker(others), viewer(others);
        setVariable("QVRAD", c.qvrad);
        setVariable("QVORB", c.qvorb);
        if (c.orbitDriver) {
            pc::MachineScope scope(driver);
            dos::setVector(orbit, pc::Vector(orbitDriver, orbitRecord));
        }
        // Takes the default vector 64h only; the "API moved" row still installs because it asks
        // for 65h.
        if (c.apiTaken) {
            pc::MachineScope scope(taker);
            dos::setVector(api, pc::Vector(orbitDriver, foreignRecord));
        }
        {
            pc::MachineScope scope(tsr);
            EXPECT_EQ(resident::install(), c.code);
        }
        // A program that took no part in start-up looks at the result, so the checks cover what
        // others can see.
        pc::MachineScope scope(viewer);
        const bool installed = c.code == 0;
        EXPECT_EQ(bytesAt(c.apiVector, 10, 8) == "RadioDRV", installed);
        // The driver's record has no jump address; the hook's record points at the hook.
        EXPECT_EQ(bytesAt(orbit, 2, 4) != std::string(4, '\0'), c.hooksOrbit);
        // The tick vector must be hooked exactly when start-up succeeded; a refused start leaves
        // it null.
        EXPECT_EQ(tsr.ownVector(Machine::userTickVector).isNull(), !installed);
    }
}

// The first copy holds 64h, so the second is refused by the same check that protects any other
// program's vector.
TEST_F(ResidentEntryTest, SecondCopyFindsTheFirstOnTheApiVector) {
    installWithOrbitDriver();
    Machine second(programs);
    pc::MachineScope scope(second);
    EXPECT_EQ(resident::install(), api::apiInterruptInUse);
}

TEST_F(ResidentEntryTest, EntryRecordsCarryTheJumpAndTheSignatures) {
    installWithOrbitDriver();
    pc::MachineScope scope(callerMachine);
    EXPECT_EQ(bytesAt(api, 0, 2), "\x90\xEA");
    EXPECT_EQ(bytesAt(api, 6, 4), std::string(4, '\0'));
    // Nine bytes are the eight letters and the closing zero; without the explicit length the
    // string would stop before that zero.
    EXPECT_EQ(bytesAt(api, 10, 9), std::string("RadioDRV\0", 9));
    EXPECT_EQ(bytesAt(orbit, 0, 2), "\x90\xEA");
    EXPECT_EQ(bytesAt(orbit, 6, 4), std::string(4, '\0'));
    // The hook shows the same signature as the driver it stands in front of, so programs that look
    // for the driver on this vector still find it. 17 characters and a zero make 18 bytes.
    EXPECT_EQ(bytesAt(orbit, 10, 18), std::string("RotorDRV+OrbitDRV\0", 18));
    // The jump goes to a handler: the address is not left empty.
    EXPECT_NE(bytesAt(api, 2, 4), std::string(4, '\0'));
}

TEST_F(ResidentEntryTest, ApiFunctionsReturnTheirResultInAxAndLeaveTheOtherRegisters) {
    installWithOrbitDriver();
    const double velocity = 1e-5;
    const std::span<const uint8_t> velocityBytes(reinterpret_cast<const uint8_t*>(&velocity),
                                                 sizeof velocity);
    struct Case {
        const char* what;
        uint8_t ah;
        std::span<const uint8_t> data;
        uint16_t ax;
    };
    // The rows run in order on one resident and build on each other: the status is 1 only after
    // the select row and 0 again after halt.
    const Case cases[] = {
        {"status, nothing selected", api::statusFunction, {}, 0},
        {"unknown satellite", api::selectFunction, textData("XO-99"), 0},
        {"select", api::selectFunction, textData("ao-91"), 1},
        {"status before any tick", api::statusFunction, {}, 1},
        {"velocity keeps the caller's AX", api::setVelocityFunction, velocityBytes, 0x0377},
        {"unknown function", 0x42, {}, 0x4277},
        {"debug", api::debugFunction, {}, 0},
        {"halt", api::haltFunction, {}, 0},
        {"status after halt", api::statusFunction, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Registers r = call(api, static_cast<uint16_t>(c.ah << 8 | 0x77), c.data);
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(r.bx, 0x1111);
        EXPECT_EQ(r.cx, 0x2222);
        EXPECT_EQ(r.dx, 0x3333);
        EXPECT_EQ(r.si, 0x4444);
        EXPECT_EQ(r.di, 0x5555);
        EXPECT_EQ(r.ds, 0x6666);
        EXPECT_EQ(r.flags, 0x0202);
        // A handler that returned without lowering the depth would make later calls look nested.
        EXPECT_EQ(resident::handlerDepth, 0);
    }
}

// The record goes into the caller's answer buffer with the names the satellite was selected by;
// a buffer too small for it gets nothing, and so does a caller that gave none.
TEST_F(ResidentEntryTest, StationStatusAnswersTheRecordIntoTheCallersBuffer) {
    installWithOrbitDriver();
    // A satellite name with nothing after it but a space, which is why modeName is expected empty
    // below.
    caller.writeFile("quint.sel", "AO-91 \n");
    ASSERT_EQ(callApi(api::selectFunction, textData("ao-91")), 1);
    // Passes the buffer as the answer argument, separate from the input data, and returns AX: the
    // bytes written, or 0 if none were.
    const auto statusCall = [&](std::span<uint8_t> answer) {
        pc::MachineScope scope(callerMachine);
        Registers regs;
        regs.setAh(api::stationStatusFunction);
        EXPECT_TRUE(dos::callInterrupt(api, regs, {}, answer));
        return regs.ax;
    };
    api::StationStatus status{};
    // A view of status itself, so clearing status later also clears what this span shows.
    std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(&status), sizeof status);
    EXPECT_EQ(statusCall(bytes), sizeof status);
    EXPECT_EQ(status.size, sizeof status);
    // No tick has run since the selection, so the tuner is still in its initial steps,
    // Tuner::Running.
    EXPECT_EQ(status.state, 2);
    // The spelling passed to the select call is kept, not the upper case of the configuration.
    EXPECT_STREQ(status.satellite, "ao-91");
    EXPECT_STREQ(status.modeName, "");
    EXPECT_DOUBLE_EQ(status.downlink, 145.96e6);

    status = {};
    // One byte too few: the call answers 0, and size stays 0 because no part of the record is
    // written.
    EXPECT_EQ(statusCall(bytes.first(sizeof status - 1)), 0);
    EXPECT_EQ(status.size, 0);
    EXPECT_EQ(statusCall({}), 0);
}

TEST_F(ResidentEntryTest, DebugWritesTheVersionToTheCallersConsole) {
    installWithOrbitDriver();
    // Empties the console first, so that only the text of the debug call is compared.
    caller.takeConsole();
    EXPECT_EQ(callApi(api::debugFunction), 0);
    EXPECT_EQ(caller.takeConsole(), "Software Version 1.10\r\n");
    EXPECT_EQ(caller.takeOutput(), "");
}

TEST_F(ResidentEntryTest, TimerTickCountsAndDrivesTheTuner) {
    installWithOrbitDriver();
    ASSERT_EQ(callApi(api::selectFunction, textData("AO-91")), 1);
    EXPECT_EQ(resident::tuner.currentState(), Tuner::Running);
    {
        // The tick hook is on the resident's own tick vector, so the ticks run with its machine in
        // scope.
        pc::MachineScope scope(tsrMachine);
        tsrMachine.runTicks(1);
    }
    EXPECT_EQ(resident::tickCount, 1u);
    EXPECT_EQ(resident::tuner.currentState(), Tuner::Waiting);

    // Small enough to be accepted, and it starts an update, which takes the waiting tuner back to
    // Running.
    const double velocity = -2e-5;
    callApi(api::setVelocityFunction,
            std::span(reinterpret_cast<const uint8_t*>(&velocity), sizeof velocity));
    EXPECT_EQ(resident::tuner.currentState(), Tuner::Running);
    {
        pc::MachineScope scope(tsrMachine);
        tsrMachine.runTicks(3);
    }
    // One tick before the velocity and three after it.
    EXPECT_EQ(resident::tickCount, 4u);
    EXPECT_EQ(resident::tuner.currentState(), Tuner::Waiting);
    EXPECT_EQ(resident::handlerDepth, 0);
}

TEST_F(ResidentEntryTest, VelocityShorterThanADoubleIsNotTaken) {
    installWithOrbitDriver();
    ASSERT_EQ(callApi(api::selectFunction, textData("AO-91")), 1);
    {
        // Finishes the initial steps. Without this tick the tuner would be Running anyway, and the
        // check below could not show that the velocity was refused.
        pc::MachineScope scope(tsrMachine);
        tsrMachine.runTicks(1);
    }
    const uint8_t shortVelocity[4] = {1, 2, 3, 4};
    callApi(api::setVelocityFunction, shortVelocity);
    EXPECT_EQ(resident::tuner.currentState(), Tuner::Waiting);
}

TEST_F(ResidentEntryTest, OrbitHookActsAndPassesEveryCallOnAsMade) {
    struct Case {
        const char* what;
        bool selected; // a satellite is selected before the call
        uint16_t ax;
        const char* name; // DS:DX, or null
        // What the driver must receive, in order. For AH FEh the hook first makes its own FDh
        // call, with the caller's AL if a satellite is selected and 0 if not, and then passes the
        // original on: FE05h gives FD05h at depth 1, then FE05h at depth 0.
        std::vector<OrbitCall> reached;
        bool selectedAfter;
    };
    const Case cases[] = {
        {"switch on, nothing selected", false, 0xFE01, nullptr, {{0xFD00, 1}, {0xFE01, 0}}, false},
        {"switch on, selected", true, 0xFE05, nullptr, {{0xFD05, 1}, {0xFE05, 0}}, true},
        {"switch off halts", true, 0xFE00, nullptr, {{0xFD00, 1}, {0xFE00, 0}}, false},
        {"satellite announced", false, 0xFB00, "AO-91", {{0xFB00, 0}}, true},
        {"unknown satellite", true, 0xFB00, "XO-99", {{0xFB00, 0}}, false},
        {"other function", true, 0x1234, nullptr, {{0x1234, 0}}, true},
    };
    installWithOrbitDriver();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the tuner to the row's starting state, since the rows share one resident.
        if (c.selected) {
            ASSERT_EQ(callApi(api::selectFunction, textData("AO-91")), 1);
        } else {
            callApi(api::haltFunction);
        }
        orbitCalls.clear();
        const Registers r =
            call(orbit, c.ax, c.name ? textData(c.name) : std::span<const uint8_t>());
        EXPECT_EQ(orbitCalls, c.reached);
        // The caller sees the driver's results.
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(r.bx, orbitAnswer);
        EXPECT_EQ(r.cx, 0x2222);
        // FB00h selects the named satellite; an unknown name or FE00h ends the selection, and
        // other functions leave it alone.
        EXPECT_EQ(resident::tuner.isEnabled(), c.selectedAfter ? 1 : 0);
    }
}

TEST_F(ResidentEntryTest, HookStillAnswersWhenTheOrbitDriverIsGone) {
    // Held by pointer so that the driver's program can end in the middle of the test, after the
    // hook was placed in front of it.
    auto driver = std::make_unique<Machine>(programs);
    {
        pc::MachineScope scope(*driver);
        dos::setVector(orbit, pc::Vector(orbitDriver, orbitRecord));
    }
    ASSERT_EQ(install(), 0);
    driver.reset();
    const Registers r = call(orbit, 0xFB00, textData("AO-91"));
    // With no driver to pass the call to, AX returns as the caller set it, and the hook has still
    // selected the satellite.
    EXPECT_EQ(r.ax, 0xFB00);
    EXPECT_EQ(resident::tuner.isEnabled(), 1);
}

TEST_F(ResidentEntryTest, LeavingHaltsAndGivesEveryVectorBack) {
    installWithOrbitDriver();
    ASSERT_EQ(callApi(api::selectFunction, textData("AO-91")), 1);
    {
        pc::MachineScope scope(tsrMachine);
        resident::uninstall();
        EXPECT_TRUE(tsrMachine.ownVector(Machine::userTickVector).isNull());
        // No tick ran before leaving, so a count of 0 below proves that these two no longer reach
        // the resident.
        tsrMachine.runTicks(2);
    }
    EXPECT_EQ(resident::tuner.isEnabled(), 0);
    EXPECT_EQ(resident::tickCount, 0u);
    pc::MachineScope scope(callerMachine);
    EXPECT_TRUE(dos::getVector(api).isNull());
    // The orbit driver answers on its vector by itself again.
    orbitCalls.clear();
    call(orbit, 0xFE01);
    // A single entry: without the hook there is no FDh call ahead of the caller's own.
    EXPECT_EQ(orbitCalls, (std::vector<OrbitCall>{{0xFE01, 0}}));
}

TEST_F(ResidentEntryTest, LeavingKeepsAVectorAnotherProgramTookSince) {
    installWithOrbitDriver();
    // Takes 63h after the resident did, so the vector no longer points at the hook when the
    // resident leaves.
    Machine later(programs);
    {
        pc::MachineScope scope(later);
        dos::setVector(orbit, pc::Vector(orbitDriver, foreignRecord));
    }
    {
        pc::MachineScope scope(tsrMachine);
        resident::uninstall();
    }
    pc::MachineScope scope(callerMachine);
    EXPECT_EQ(bytesAt(orbit, 10, 5), std::string("Rotor", 5));
    // Both records begin with "Rotor", so this byte decides: zero in the later program's record,
    // 'D' in the first driver's.
    EXPECT_EQ(bytesAt(orbit, 15, 1), std::string(1, '\0'));
}

TEST_F(ResidentEntryTest, HaltIsAnExitAction) {
    installWithOrbitDriver();
    ASSERT_EQ(callApi(api::selectFunction, textData("AO-91")), 1);
    pc::MachineScope scope(tsrMachine);
    // Registers the halt and then runs the exit actions without calling uninstall, so the halt
    // must come from the exit action itself.
    resident::registerExitActions();
    dos::runExitActions();
    EXPECT_EQ(resident::tuner.isEnabled(), 0);
}

} // namespace

namespace {

// QVFAST=1 alone lets the drivers take every reply byte waiting; anything else keeps one a poll.
// While installed the resident hears of bytes a serial interrupt took in (the port tells it only
// on the fast line).
TEST_F(ResidentEntryTest, FastLineOnlyWithQvfastOne) {
    startOrbitDriver();
    const struct {
        const char* value;
        uint16_t bytesPerPoll;
    } cases[] = {{nullptr, 1}, {"1", resident::everyByteWaiting}, {"0", 1}, {"yes", 1}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        setVariable("QVFAST", c.value);
        // A value no row expects, so install has to write the pace even when it is the ordinary 1.
        resident::bytesPerPoll = 0;
        ASSERT_EQ(install(), 0);
        EXPECT_EQ(resident::bytesPerPoll, c.bytesPerPoll);
        EXPECT_NE(bytesArrived, nullptr);
        pc::MachineScope scope(tsrMachine);
        // Gives the vectors back; otherwise the next row's install would find the API vector in
        // use.
        resident::uninstall();
        EXPECT_EQ(bytesArrived, nullptr);
    }
    // TearDown does not clear QVFAST, so it is removed here before other tests run.
    setVariable("QVFAST", nullptr);
}

} // namespace
