#include "pc/host/HostBackend.h"

#include "pc/EventLog.h"
#include "pc/Machine.h"
#include "pc/host/RuntimeDirectory.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/timerfd.h>
#include <unistd.h>

namespace pc::host {

namespace {

// 65536 / 1193182 s, to the nanosecond.
constexpr int64_t tickNs = 54925439;

int stopPipe[2] = {-1, -1};
volatile std::sig_atomic_t stopSignalled = 0;

void onStopSignal(int) {
    stopSignalled = 1;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(stopPipe[1], &byte, 1);
}

int64_t monotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void fillBiosTables(BiosDataArea& bios) {
    for (int n = 1; n <= 4; ++n) {
        const char* device = std::getenv(("QVCOM" + std::to_string(n)).c_str());
        bios.setComBase(n, device && *device ? BiosDataArea::standardComBases[n - 1] : 0);
    }
    for (int n = 1; n <= 3; ++n) {
        const char* device = std::getenv(("QVLPT" + std::to_string(n)).c_str());
        bios.setLptBase(n, device && *device ? BiosDataArea::standardLptBases[n - 1] : 0);
    }
}

} // namespace

HostBackend::HostBackend() : HostBackend(runtimeDirectory()) {}

HostBackend::HostBackend(RuntimeDirectory dir)
    : HostBackend(std::move(dir.path), std::move(dir.problem)) {}

HostBackend::HostBackend(std::string runtimeDirectory, std::string problem)
    : exchange_(runtimeDirectory, std::move(problem), *this) {
    if (exchange_.usable()) {
        eventLog_.setDirectory(std::move(runtimeDirectory));
    }
}

HostBackend::~HostBackend() {
    exchange_.releaseAll();
    if (timerFd_ >= 0) {
        ::close(timerFd_);
    }
}

void HostBackend::start(Machine& machine) {
    machine_ = &machine;
    fillBiosTables(machine.bios());
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const itimerspec period{{0, tickNs}, {0, tickNs}};
    ::timerfd_settime(timerFd_, 0, &period, nullptr);
    startNs_ = monotonicNs();
    nextTickNs_ = startNs_ + tickNs;
    comPorts_ = std::make_unique<HostComPorts>(machine, *this);
    printerPorts_ = std::make_unique<HostPrinterPorts>(machine);
}

Time HostBackend::hostNow() const {
    return static_cast<Time>(monotonicNs() - startNs_) * pitHz / 1000000000;
}

void HostBackend::runDueEvents() {
    EventQueue& events = machine_->events();
    const Time now = hostNow();
    while (events.runNext(now)) {
        machine_->deliverInterrupts();
    }
    events.setNow(now);
}

void HostBackend::deliverTicks(uint64_t expirations) {
    // A loaded host runs a tick late now and then: the owed ticks are delivered, so the
    // tuner's time-outs keep their length. After a suspension (the laptop slept, the process
    // was stopped) the owed ticks are seconds of them; replaying that burst would fire every
    // radio command and time-out at once, so they are skipped and the clock goes on from now.
    const uint64_t ticks = expirations > maxLateTicks ? 1 : expirations;
    for (uint64_t i = 0; i < ticks; ++i) {
        machine_->pics().pulse(Machine::timerIrq);
        machine_->deliverInterrupts();
    }
}

void HostBackend::catchUp(Machine&) {
    // Called at every delivery point, so the clock is read (cheaply, without a system call)
    // before the timerfd is.
    if (catchingUp_ || !machine_) {
        return;
    }
    catchingUp_ = true;
    const int64_t now = monotonicNs();
    if (now >= nextTickNs_) {
        uint64_t expirations = 0;
        if (::read(timerFd_, &expirations, sizeof(expirations)) == sizeof(expirations)) {
            nextTickNs_ = now + tickNs - (now - startNs_) % tickNs;
            deliverTicks(expirations);
        }
    }
    runDueEvents();
    catchingUp_ = false;
}

int HostBackend::pollTimeoutMs(bool mayServe) const {
    int64_t waitNs = -1;
    if (auto next = machine_->events().nextDeadline()) {
        const Time now = hostNow();
        waitNs = *next <= now ? 0 : static_cast<int64_t>((*next - now) * 1000000000 / pitHz);
    }
    if (const int64_t drop = exchange_.nextDropNs(); mayServe && drop != 0) {
        const int64_t untilDrop = std::max<int64_t>(drop - monotonicNs(), 0);
        waitNs = waitNs < 0 ? untilDrop : std::min(waitNs, untilDrop);
    }
    return waitNs < 0 ? -1 : static_cast<int>(waitNs / 1000000 + 1);
}

HostBackend::PollResult HostBackend::pollOnce(int extraFd, bool mayServe) {
    std::vector<pollfd> fds;
    // With interrupts off a tick cannot be taken; it waits in the timerfd until they are on.
    fds.push_back({machine_->interruptsEnabled() ? timerFd_ : -1, POLLIN, 0});
    if (stopPipe[0] >= 0) {
        fds.push_back({stopPipe[0], POLLIN, 0});
    }
    for (const auto& [fd, w] : watches_) {
        fds.push_back({fd, w.events, 0});
    }
    // Calls are taken only where one may be served; a client waits on nothing but its request.
    const std::size_t firstListener = fds.size();
    if (mayServe) {
        for (const auto& [fd, n] : exchange_.listeners()) {
            fds.push_back({fd, POLLIN, 0});
        }
    }
    const std::size_t firstClient = fds.size();
    if (mayServe) {
        for (const auto& [fd, client] : exchange_.clients()) {
            fds.push_back({fd, POLLIN, 0});
        }
    }
    const std::size_t extra = fds.size();
    if (extraFd >= 0) {
        fds.push_back({extraFd, POLLIN, 0});
    }
    PollResult result;
    if (::poll(fds.data(), fds.size(), pollTimeoutMs(mayServe)) < 0) {
        return result; // a signal: the caller looks again
    }
    if (fds[0].revents) {
        nextTickNs_ = 0; // catchUp reads the timerfd now
        result.over = true;
    }
    for (std::size_t i = 1; i < firstListener; ++i) {
        if (!fds[i].revents) {
            continue;
        }
        if (fds[i].fd == stopPipe[0]) {
            char drain[16];
            [[maybe_unused]] ssize_t n = ::read(stopPipe[0], drain, sizeof(drain));
            result.over = true;
        } else if (auto w = watches_.find(fds[i].fd); w != watches_.end()) {
            auto ready = w->second.ready; // the callback may unwatch itself
            ready(fds[i].revents);
        }
    }
    serveClients(std::span(fds).subspan(firstClient, extra - firstClient), result);
    const int64_t now = monotonicNs();
    for (std::size_t i = firstListener; i < firstClient; ++i) {
        if (fds[i].revents) {
            exchange_.accept(fds[i].fd, now);
        }
    }
    result.extraReady = extraFd >= 0 && fds[extra].revents;
    return result;
}

void HostBackend::serveClients(std::span<const pollfd> clients, PollResult& result) {
    const int64_t now = monotonicNs();
    bool served = false;
    for (const pollfd& p : clients) {
        if (p.revents && !served) {
            exchange_.serve(*machine_, p.fd);
            served = result.over = true; // one call at a time; the rest wait for the next poll
        } else if (!p.revents) {
            exchange_.dropSilent(p.fd, now);
        }
    }
}

bool HostBackend::wait(Machine& machine) {
    const bool mayServe = machine.hardwareDepth() == 0 && servingDepth_ == 0;
    const bool over = pollOnce(-1, mayServe).over;
    catchUp(machine);
    return over || stopRequested();
}

void HostBackend::waitReadable(int fd) {
    for (;;) {
        const PollResult r = pollOnce(fd, true);
        if (machine_->interruptsEnabled()) {
            catchUp(*machine_);
            machine_->deliverInterrupts();
        }
        if (r.extraReady) {
            return;
        }
    }
}

void HostBackend::publish(Machine& machine, uint8_t n, const Vector& vector) {
    exchange_.publish(machine, n, vector);
}

Vector HostBackend::lookup(Machine& machine, uint8_t n) {
    return exchange_.lookup(machine, n);
}

void HostBackend::ownVectorSet(Machine& machine, uint8_t n) {
    if (n == KeyboardController::biosVector && !keyboardStarted_) {
        keyboardStarted_ = true;
        startKeyboard(machine);
    }
}

void HostBackend::startKeyboard(Machine& machine) {
    const char* device = std::getenv("QVKBD");
    if (device && *device) {
        evdevKeyboard_ =
            std::make_unique<EvdevKeyboard>(*this, machine.events(), machine.keyboard(), device);
        return;
    }
    pc::logEvent(machine, "No keyboard device (QVKBD is not set): quintkeys sends the tuning keys");
    keySocket_ = std::make_unique<KeySocket>(*this, machine.keyboard(), exchange_.directory());
}

void HostBackend::watch(int fd, short events, std::function<void(short)> ready) {
    watches_[fd] = {events, std::move(ready)};
}

void HostBackend::unwatch(int fd) {
    watches_.erase(fd);
}

void HostBackend::stopOnSignals() {
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

bool HostBackend::stopRequested() const {
    return stopSignalled != 0;
}

} // namespace pc::host
