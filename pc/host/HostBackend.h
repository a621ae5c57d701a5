// The PC on the host: the timer tick from a timerfd at 65536/1193182 s, device descriptors that
// the idle waits on, and vectors shared with the user's other programs through Unix sockets.
// The BIOS data area lists COM n / LPT n when QVCOMn / QVLPTn name a host device.
#pragma once

#include "pc/EventQueue.h"
#include "pc/MachineBackend.h"
#include "pc/TickSleep.h"
#include "pc/host/EvdevKeyboard.h"
#include "pc/host/HostComPorts.h"
#include "pc/host/HostEventLog.h"
#include "pc/host/HostPrinterPorts.h"
#include "pc/host/HostProcess.h"
#include "pc/host/KeySocket.h"
#include "pc/host/LoadLock.h"
#include "pc/host/PendingWrite.h"
#include "pc/host/PosixDosHost.h"
#include "pc/host/RuntimeDirectory.h"
#include "pc/host/SocketExchange.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pc::host {

class HostBackend : public MachineBackend {
public:
    HostBackend(); // vectors in runtimeDirectory()
    // Vectors in `runtimeDirectory`, used as it is; `problem` says why it cannot be used.
    explicit HostBackend(std::string runtimeDirectory, std::string problem = "");
    ~HostBackend() override;

    void start(Machine& machine) override;
    void catchUp(Machine& machine) override;
    bool wait(Machine& machine) override;
    void publish(Machine& machine, uint8_t n, const Vector& vector) override;
    // The keyboard's input starts when the program takes the keyboard interrupt.
    void ownVectorSet(Machine& machine, uint8_t n) override;
    Vector lookup(Machine& machine, uint8_t n) override;
    // To the log, and while a call is served to its caller too, which tells its operator why.
    void logEvent(const char* line) override;
    bool lineHeldElsewhere(uint16_t base) const override;
    DosHost& dosHost() override { return dosHost_; }
    dos::Result execute(Machine& machine, const char* path,
                        std::span<const char* const> args) override;
    uint16_t returnCode() const override { return process_.returnCode(); }
    [[noreturn]] void exitProgram(uint8_t code) override;
    [[noreturn]] void terminateAndStayResident(Machine& machine, uint8_t code) override;
    bool startedByProgram() const override { return process_.startedByProgram(); }
    // terminateAndStayResident keeps the program in the foreground (see HostProcess).
    void stayInForeground() { process_.stayInForeground(); }
    const char* programPath() const override { return process_.programPath(); }

    // The lines of the call being served, exchanged for `other` (those of the call around it).
    void swapCallEvents(std::string& other) { callEvents_.swap(other); }

    // A device descriptor the idle also waits on: `ready` runs with the revents when it is
    // ready, and may raise an IRQ line; the interrupt is delivered after it returns.
    void watch(int fd, short events, std::function<void(short revents)> ready);
    void unwatch(int fd);
    // `device` writes its bytes before the program next waits (once however often it asks);
    // a device going away forgets its turn.
    void writeBeforeWaiting(PendingWrite& device);
    void forgetWrite(PendingWrite& device);

    // Waits until `fd` can be read, at most `limitNs`, serving this program's vectors and
    // delivering its interrupts (when enabled) meanwhile: a program waiting on a call still
    // answers its own. False when `fd` did not become readable.
    bool waitReadable(int fd, int64_t limitNs);
    // Counts calls being served: the idle takes no further call while one is.
    void serving(int delta) { servingDepth_ += delta; }

    // SIGTERM, SIGINT and SIGHUP end the halt and set `stopRequested` (a resident program's loop).
    void stopOnSignals();
    // Also once a call the loop cannot run without has failed (see `failed`).
    bool stopRequested() const;
    // Whether every call the loop needs succeeded so far: a program without its timer or its
    // waiting does not stay resident.
    bool running() const { return failure_.empty(); }
    // The program stays on without a terminal: its event lines go to its log from here on.
    void becomeResident() { eventLog_.becomeResident(); }

    SocketExchange& exchange() { return exchange_; }
    // A program that is to stay resident takes the load lock before it looks at its vectors
    // (false, once told why, when it cannot); staying resident releases it.
    bool takeLoadLock();
    void releaseLoadLock() { loadLock_.release(); }

private:
    struct PollResult {
        bool extraReady = false;
        bool over = false;
    };
    // One poll on everything this program waits for; `extraFd` is a call's reply (-1: none),
    // waited for until `deadlineNs` at most (0: no deadline).
    explicit HostBackend(RuntimeDirectory dir);
    PollResult pollOnce(int extraFd, bool mayServe, int64_t deadlineNs = 0);
    // The ticks the program may sleep through now: those it says it spends quiet, when nothing
    // else is pending.
    uint32_t quietTicks(bool mayServe) const;
    int waitTimeoutMs(bool mayServe, uint32_t quiet, int64_t deadlineNs) const;
    // Adds `fd` to the descriptors waited on, or takes it out, when that changes.
    void setWaitedOn(int fd, bool wanted, bool& registered);
    void deliverTicks(uint64_t expirations);
    // A call the loop cannot run without failed (errno tells why): one line to the event log,
    // the first time, and the program stops.
    void failed(const char* what);
    void runDueEvents();
    void writePending();
    Time hostNow() const;

    Machine* machine_ = nullptr;
    PosixDosHost dosHost_;
    HostProcess process_;
    HostEventLog eventLog_;
    SocketExchange exchange_;
    LoadLock loadLock_;
    int timerFd_ = -1;
    // Every descriptor the program waits on stays registered here between wakes.
    int epoll_ = -1;
    bool stopWaited_ = false;
    bool callsWaited_ = false;
    TickSleep ticks_;
    uint64_t ticksDelivered_ = 0;
    // What runs when a watched descriptor is ready; the events stay in the epoll set.
    std::map<int, std::function<void(short)>> watches_;
    std::vector<PendingWrite*> pendingWrites_;
    int servingDepth_ = 0;
    std::string failure_; // before the machine is known it is logged at the start
    std::string callEvents_;
    bool catchingUp_ = false;
    int64_t nextTickNs_ = 0;
    int64_t startNs_ = 0;
    std::unique_ptr<HostComPorts> comPorts_;
    std::unique_ptr<HostPrinterPorts> printerPorts_;
    // The keyboard: a device QVKBD names, or else quintkeys through the runtime directory.
    void startKeyboard(Machine& machine);
    bool keyboardStarted_ = false;
    std::unique_ptr<EvdevKeyboard> evdevKeyboard_;
    std::unique_ptr<KeySocket> keySocket_;
};

} // namespace pc::host
