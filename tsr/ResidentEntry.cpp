/*
 * Connects the tuner to the machine: install() checks the interrupt numbers, then hooks the API,
 * the orbit interrupt and the timer tick, and uninstall() takes the hooks out again. API calls are
 * answered here, while orbit calls and ticks are acted on and then chained to the handler saved at
 * installation. The work runs inside a HandlerFrame: the software interrupts let interrupts in,
 * the tick and serial paths keep them out. The vectors, entry stubs and saved handlers are shared
 * by the handlers, so install() fills each before the hook that needs it goes in.
 */
#include "tsr/ResidentEntry.h"

#include "api/EntryRecord.h"
#include "api/ResidentInterface.h"
#include "api/StationStatus.h"
#include "pc/Cpu.h"
#include "pc/Dos.h"
#include "pc/EventLog.h"
#include "pc/Interrupts.h"
#include "pc/Machine.h"
#include "radio/PortSlots.h"
#include "tsr/HandlerFrame.h"
#include "tsr/Resident.h"

#include <cstdio>
#include <cstring>

namespace resident {

namespace {

api::ApiEntryRecord apiEntryStub{};
api::OrbitEntryRecord orbitEntryStub{};

uint8_t apiVector = 0;
uint8_t orbitVector = 0;
// False when the orbit number is 0; previousOrbitHandler then holds nothing to chain to or
// restore.
bool orbitHooked = false;
pc::Vector previousOrbitHandler;
pc::Vector previousTimerHandler;

// The window at DS:DX is always followed by a NUL, so a name in it ends within the window.
const char* nameAt(std::span<const uint8_t> data) {
    return reinterpret_cast<const char*>(data.data());
}

void setVelocityFrom(std::span<const uint8_t> data) {
    double v = 0;
    // A caller that passed fewer bytes than a double has sent no velocity.
    if (data.size() < sizeof(v)) {
        return;
    }
    // Copied bytewise, since the caller's buffer need not be aligned for a double.
    std::memcpy(&v, data.data(), sizeof(v));
    tuner.setVelocity(v);
}

// Into the caller's answer buffer; 0 when it cannot hold the record.
uint16_t answerStationStatus() {
    const std::span<uint8_t> answer = pc::answerBuffer();
    api::StationStatus status{};
    if (answer.size() < sizeof(status)) {
        return 0;
    }
    tuner.stationStatus(status);
    std::memcpy(answer.data(), &status, sizeof(status));
    return sizeof(status);
}

void writeVersion() {
    console.writeText("Software Version ").writeText(softwareVersion).writeText("\n");
}

uint16_t runApiFunction(uint16_t callerAx, std::span<const uint8_t> data) {
    HandlerFrame frame(HandlerFrame::enable);
    // The function number is AH: AX = 1234h asks for function 12h. Setting the velocity and
    // unknown functions give back the caller's AX unchanged; the others replace all of it.
    switch (static_cast<uint8_t>(callerAx >> 8)) {
    case api::setVelocityFunction:
        setVelocityFrom(data);
        return callerAx;
    case api::selectFunction:
        return tuner.selectSatellite(nameAt(data));
    case api::haltFunction:
        tuner.halt();
        return 0;
    case api::statusFunction:
        return tuner.isEnabled();
    case api::stationStatusFunction:
        return answerStationStatus();
    case api::debugFunction:
        writeVersion();
        tuner.dumpRadios();
        return 0;
    default:
        return callerAx;
    }
}

// Every register but AX goes back as the caller had it.
void apiHandler(pc::Registers& regs, std::span<const uint8_t> data) {
    regs.ax = runApiFunction(regs.ax, data);
}

// The orbit driver hears first whether the tuner can follow (FDh), then the switch itself.
void passTuningSwitch(const pc::Registers& entry, std::span<const uint8_t> data) {
    // AL = 0 halts the tuner and is passed on as 0. Any other value is passed on only while a
    // satellite is selected: AL = 1 with an idle tuner reaches the driver as 0.
    uint8_t effective = entry.al();
    if (effective == 0) {
        tuner.halt();
    } else if (tuner.isEnabled() == 0) {
        effective = 0;
    }
    // A copy, so that the driver's results from this extra call do not reach the registers
    // orbitHook() chains with afterwards.
    pc::Registers call = entry;
    call.setAh(api::tunerSwitchFunction);
    call.setAl(effective);
    dos::chainTo(previousOrbitHandler, call, data);
}

void actOnOrbitCall(const pc::Registers& entry, std::span<const uint8_t> data) {
    HandlerFrame frame(HandlerFrame::enable);
    switch (entry.ah()) {
    case api::orbitSelectFunction:
        tuner.selectSatellite(nameAt(data));
        break;
    case api::orbitSwitchFunction:
        passTuningSwitch(entry, data);
        break;
    default:
        break;
    }
}

// Every call goes on to the orbit driver as the caller made it, and the caller sees the driver's
// results.
void orbitHook(pc::Registers& regs, std::span<const uint8_t> data) {
    const pc::Registers entry = regs;
    // The frame ends inside this call, so the chaining below runs with the handler counted out and
    // the interrupt flag restored.
    actOnOrbitCall(entry, data);
    regs = entry;
    dos::chainTo(previousOrbitHandler, regs, data);
}

// Separate from timerHandler() so that the frame is left before the previous handler is chained
// to. The count goes up first because the tuner may stamp a velocity with it during the tick.
void countTick() {
    HandlerFrame frame(HandlerFrame::keepDisabled);
    ++tickCount;
    tuner.tick();
}

void timerHandler(pc::Registers& regs, std::span<const uint8_t> data) {
    countTick();
    dos::chainTo(previousTimerHandler, regs, data);
}

// After a serial interrupt on the fast line: the tuner goes on with what came.
void serialBytesArrived() {
    HandlerFrame frame(HandlerFrame::keepDisabled);
    tuner.bytesArrived();
}

void haltTuner() {
    tuner.halt();
}

// The ticks in which the tuner would send nothing: the host may sleep through them and deliver
// them later.
uint32_t quietTicks() {
    return tuner.quietTicks();
}

// False once another program has hooked the vector after this one; writing the old handler back
// then would cut that program out of the chain.
bool stillOwns(uint8_t n, const pc::Vector& own) {
    return dos::getVector(n) == own;
}

} // namespace

void registerExitActions() {
    dos::atExit(haltTuner);
}

uint8_t install() {
    const char* fast = dos::environment("QVFAST");
    // Only the exact text 1 selects the fast setting; unset, empty or 01 leaves one byte per poll.
    bytesPerPoll = fast != nullptr && std::strcmp(fast, "1") == 0 ? everyByteWaiting : 1;
    const uint16_t apiNumber = api::apiInterruptNumber();
    const uint16_t orbitNumber = api::orbitInterruptNumber();
    // Both checks come before the first vector is set, so a refusal leaves no hook behind.
    if (!dos::isFreeForPrograms(api::vectorNumber(apiNumber))) {
        return api::apiInterruptInUse;
    }
    if (orbitNumber != 0 && !api::hasOrbitSignature(api::vectorNumber(orbitNumber))) {
        return api::noOrbitDriver;
    }
    apiEntryStub = api::entryRecord(api::apiSignature, apiHandler);
    orbitEntryStub = api::entryRecord(api::orbitSignature, orbitHook);
    apiVector = api::vectorNumber(apiNumber);
    orbitVector = api::vectorNumber(orbitNumber);
    orbitHooked = orbitNumber != 0;
    if (orbitHooked) {
        // Saved before the hook goes in, because orbitHook() chains to it from its first call.
        previousOrbitHandler = dos::getVector(orbitVector);
        dos::setVector(orbitVector, pc::Vector(orbitHook, orbitEntryStub));
    }
    dos::setVector(apiVector, pc::Vector(apiHandler, apiEntryStub));
    // Interrupts stay off until the saved handler, the timer hook, the serial callback and the
    // tick policy are all in place; a tick in between would meet only some of them.
    pc::disableInterrupts();
    previousTimerHandler = dos::getVector(pc::Machine::userTickVector);
    dos::setVector(pc::Machine::userTickVector, pc::Vector(timerHandler));
    bytesArrived = serialBytesArrived;
    pc::machine().setTickPolicy(quietTicks);
    pc::enableInterrupts();
    return 0;
}

void reportRefusal(uint8_t code) {
    const uint16_t apiNumber = api::apiInterruptNumber();
    const uint16_t orbitNumber = api::orbitInterruptNumber();
    char line[96];
    // A refusal over the API number has two causes, told apart by looking at the vector again: the
    // API signature there means a resident copy, anything else another owner.
    if (code == api::noOrbitDriver) {
        std::snprintf(line, sizeof(line), "no orbit driver at INT %02Xh (QVORB=0 for none)",
                      api::vectorNumber(orbitNumber));
    } else if (api::hasApiSignature(api::vectorNumber(apiNumber))) {
        std::snprintf(line, sizeof(line), "already resident at INT %02Xh",
                      api::vectorNumber(apiNumber));
    } else {
        std::snprintf(line, sizeof(line), "INT %02Xh is in use (QVRAD names another)",
                      api::vectorNumber(apiNumber));
    }
    pc::logEvent(line);
}

void uninstall() {
    // Halted while the timer hook is still in: radio destructors wait on ticks, and that hook is
    // what advances tickCount.
    tuner.halt();
    pc::machine().setTickPolicy(nullptr);
    pc::disableInterrupts();
    if (stillOwns(pc::Machine::userTickVector, pc::Vector(timerHandler))) {
        dos::setVector(pc::Machine::userTickVector, previousTimerHandler);
    }
    bytesArrived = nullptr;
    pc::enableInterrupts();
    if (stillOwns(apiVector, pc::Vector(apiHandler, apiEntryStub))) {
        // Emptied rather than restored: install() accepted this vector only because it was free,
        // so no earlier handler was saved.
        dos::setVector(apiVector, pc::Vector());
    }
    if (orbitHooked && stillOwns(orbitVector, pc::Vector(orbitHook, orbitEntryStub))) {
        dos::setVector(orbitVector, previousOrbitHandler);
    }
    orbitHooked = false;
}

} // namespace resident
