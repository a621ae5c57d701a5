#include "pc/host/HostBackend.h"

#include "pc/EventLog.h"
#include "pc/Machine.h"
#include "pc/host/RuntimeDirectory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/epoll.h>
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
    : exchange_(runtimeDirectory, std::move(problem), *this),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
    if (epoll_ < 0) {
        failed("wait for the program's events");
    }
    if (exchange_.usable()) {
        eventLog_.setDirectory(std::move(runtimeDirectory));
    }
}

HostBackend::~HostBackend() {
    exchange_.releaseAll();
    if (timerFd_ >= 0) {
        ::close(timerFd_);
    }
    if (epoll_ >= 0) {
        ::close(epoll_);
    }
}

void HostBackend::start(Machine& machine) {
    machine_ = &machine;
    if (!failure_.empty()) {
        pc::logEvent(machine, failure_.c_str());
    }
    fillBiosTables(machine.bios());
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const itimerspec period{{0, tickNs}, {0, tickNs}};
    if (timerFd_ < 0 || ::timerfd_settime(timerFd_, 0, &period, nullptr) != 0) {
        failed("start the timer tick");
    }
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
    const uint64_t ticks = ticks_.take(expirations);
    ticksDelivered_ += ticks;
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
    // The clock first: what a tick starts (a UART's next character) is timed from now, not from
    // the last wake, which would put it in the past and send a command's bytes in one burst.
    runDueEvents();
    const int64_t now = monotonicNs();
    if (now >= nextTickNs_) {
        uint64_t expirations = 0;
        const ssize_t n = ::read(timerFd_, &expirations, sizeof(expirations));
        if (n == sizeof(expirations)) {
            nextTickNs_ = now + tickNs - (now - startNs_) % tickNs;
            deliverTicks(expirations);
        } else if (n < 0 && errno == EAGAIN) {
            // Woken between ticks: none comes before the next, whatever the delivery points
            // before it.
            nextTickNs_ = now + tickNs - (now - startNs_) % tickNs;
        } else if (n >= 0 || errno != EINTR) {
            // A timer that cannot be read would be asked again at every delivery point.
            failed("read the timer tick");
        }
    }
    runDueEvents();
    catchingUp_ = false;
}

uint32_t HostBackend::quietTicks(bool mayServe) const {
    // Only at the top level, with nothing due: a call being served or a device's event keeps
    // every tick on time.
    if (!mayServe || !machine_->interruptsEnabled() || machine_->events().nextDeadline()) {
        return 0;
    }
    return machine_->quietTicks();
}

int HostBackend::waitTimeoutMs(bool mayServe, uint32_t quiet, int64_t deadlineNs) const {
    int64_t waitNs = -1;
    const int64_t now = monotonicNs();
    const auto sooner = [&waitNs](int64_t ns) {
        ns = std::max<int64_t>(ns, 0);
        waitNs = waitNs < 0 ? ns : std::min(waitNs, ns);
    };
    if (auto next = machine_->events().nextDeadline()) {
        const Time t = hostNow();
        sooner(*next <= t ? 0 : static_cast<int64_t>((*next - t) * 1000000000 / pitHz));
    }
    if (const int64_t drop = exchange_.nextDropNs(); mayServe && drop != 0) {
        sooner(drop - now);
    }
    // With interrupts off a tick cannot be taken; it waits in the timerfd until they are on.
    if (machine_->interruptsEnabled()) {
        sooner(startNs_ + static_cast<int64_t>(ticks_.wakeTick(quiet)) * tickNs - now);
    }
    if (deadlineNs != 0) {
        sooner(deadlineNs - now);
    }
    return waitNs < 0 ? -1 : static_cast<int>((waitNs + 999999) / 1000000); // never early
}

void HostBackend::setWaitedOn(int fd, bool wanted, bool& registered) {
    if (fd < 0 || wanted == registered) {
        return;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (::epoll_ctl(epoll_, wanted ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, fd, &event) != 0 && wanted &&
        errno != EEXIST) {
        failed("wait on a descriptor");
    }
    registered = wanted;
}

void HostBackend::writeBeforeWaiting(PendingWrite& device) {
    if (std::find(pendingWrites_.begin(), pendingWrites_.end(), &device) == pendingWrites_.end()) {
        pendingWrites_.push_back(&device);
    }
}

void HostBackend::forgetWrite(PendingWrite& device) {
    std::erase(pendingWrites_, &device);
}

// A write may lose its device, which the program sees before it decides how long to sleep.
void HostBackend::writePending() {
    for (std::size_t i = 0; i < pendingWrites_.size(); ++i) {
        pendingWrites_[i]->writeNow();
    }
    pendingWrites_.clear();
}

HostBackend::PollResult HostBackend::pollOnce(int extraFd, bool mayServe, int64_t deadlineNs) {
    writePending();
    const uint32_t quiet = quietTicks(mayServe);
    // The timerfd is never waited on, only read: it counts the ticks, and the wait ends at the
    // next tick the program must be awake for (the next one unless it is quiet), or on whatever
    // comes first, when the ticks owed until then are delivered before anything else.
    if (quiet != 0) {
        ticks_.sleep(quiet);
    }
    setWaitedOn(stopPipe[0], true, stopWaited_);
    // Calls are taken only where one may be served; a client waits on nothing but its request.
    setWaitedOn(exchange_.callsReady(), mayServe, callsWaited_);
    bool extraWaited = false;
    setWaitedOn(extraFd, true, extraWaited);

    PollResult result;
    std::array<epoll_event, 32> ready{};
    const int count = ::epoll_wait(epoll_, ready.data(), static_cast<int>(ready.size()),
                                   waitTimeoutMs(mayServe, quiet, deadlineNs));
    setWaitedOn(extraFd, false, extraWaited);
    bool callsReady = false;
    if (count > 0 && machine_->interruptsEnabled()) {
        catchUp(*machine_); // whatever woke the program sees the ticks owed until now
    }
    for (int i = 0; i < count; ++i) {
        const int fd = ready[static_cast<std::size_t>(i)].data.fd;
        const short revents = static_cast<short>(ready[static_cast<std::size_t>(i)].events);
        if (fd == stopPipe[0]) {
            char drain[16];
            [[maybe_unused]] ssize_t n = ::read(stopPipe[0], drain, sizeof(drain));
            result.over = true;
        } else if (fd == extraFd) {
            result.extraReady = true;
        } else if (fd == exchange_.callsReady()) {
            callsReady = true;
        } else if (auto w = watches_.find(fd); w != watches_.end()) {
            auto onReady = w->second; // the callback may unwatch itself
            onReady(revents);
        }
    }
    if (mayServe && (callsReady || exchange_.nextDropNs() != 0)) {
        result.over = exchange_.takeCalls(*machine_, monotonicNs()) || result.over;
    }
    return result;
}

bool HostBackend::wait(Machine& machine) {
    const bool mayServe = machine.hardwareDepth() == 0 && servingDepth_ == 0;
    const uint64_t ticksBefore = ticksDelivered_;
    const bool over = pollOnce(-1, mayServe).over;
    catchUp(machine);
    return over || ticksDelivered_ != ticksBefore || stopRequested();
}

bool HostBackend::waitReadable(int fd, int64_t limitNs) {
    const int64_t deadlineNs = monotonicNs() + limitNs;
    for (;;) {
        const PollResult r = pollOnce(fd, true, deadlineNs);
        if (machine_->interruptsEnabled()) {
            catchUp(*machine_);
            machine_->deliverInterrupts();
        }
        if (r.extraReady) {
            return true;
        }
        if (!failure_.empty() || monotonicNs() >= deadlineNs) {
            return false;
        }
    }
}

void HostBackend::publish(Machine& machine, uint8_t n, const Vector& vector) {
    exchange_.publish(machine, n, vector);
}

Vector HostBackend::lookup(Machine& machine, uint8_t n) {
    return exchange_.lookup(machine, n);
}

bool HostBackend::takeLoadLock() {
    if (!exchange_.usable()) {
        return true; // no vector can be offered; the exchange tells why
    }
    std::string why;
    if (!loadLock_.take(exchange_.directory(), why)) {
        eventLog_.write(why.c_str());
        return false;
    }
    return true;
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
    epoll_event event{};
    event.events = static_cast<uint32_t>(static_cast<unsigned short>(events));
    event.data.fd = fd;
    const bool known = watches_.contains(fd);
    if (::epoll_ctl(epoll_, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event) != 0) {
        failed("wait on a device");
    }
    watches_[fd] = std::move(ready);
}

void HostBackend::unwatch(int fd) {
    if (watches_.erase(fd) != 0) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    }
}

bool HostBackend::lineHeldElsewhere(uint16_t base) const {
    return (comPorts_ && comPorts_->heldElsewhere(base)) ||
           (printerPorts_ && printerPorts_->heldElsewhere(base));
}

void HostBackend::logEvent(const char* line) {
    eventLog_.write(line);
    if (servingDepth_ > 0) {
        callEvents_ += line;
        callEvents_ += '\n';
    }
}

dos::Result HostBackend::execute(Machine&, const char* path, std::span<const char* const> args) {
    return process_.execute(path, args);
}

void HostBackend::exitProgram(uint8_t code) {
    std::exit(code);
}

void HostBackend::terminateAndStayResident(Machine& machine, uint8_t code) {
    process_.stayResident(*this, machine, code);
}

void HostBackend::stopOnSignals() {
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        failed("watch for the signals that stop the program");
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
    return stopSignalled != 0 || !failure_.empty();
}

void HostBackend::failed(const char* what) {
    if (!failure_.empty()) {
        return; // the first failure is the one that tells why
    }
    failure_ = std::string("cannot ") + what + ": " + std::strerror(errno);
    if (machine_) {
        pc::logEvent(*machine_, failure_.c_str());
    }
}

} // namespace pc::host
