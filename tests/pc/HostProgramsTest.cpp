// Real programs on the host backend: exec and return codes, resident programs that own and hook
// vectors, calls between them over the runtime directory's sockets, and callers that must be
// refused.
#include "pc/Interrupts.h"
#include "pc/Machine.h"
#include "pc/Process.h"
#include "pc/host/CallerDescriptors.h"
#include "pc/host/HostBackend.h"
#include "pc/host/InterruptMessage.h"
#include "tests/e2e/ProgramSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pc::Registers;

constexpr uint8_t api = 0x64;

std::string program(const char* name) {
    return std::string(QUINT_BIN_DIR) + "/" + name;
}

using e2e::droppedBy;
using e2e::eventually;

std::vector<uint8_t> nameAndDouble(const char* name, double v) {
    const std::size_t length = std::strlen(name) + 1;
    std::vector<uint8_t> data(length + sizeof(v));
    std::memcpy(data.data(), name, length);
    std::memcpy(data.data() + length, &v, sizeof(v));
    return data;
}

std::string signature(uint8_t n, std::size_t length) {
    std::string s(length, '\0');
    dos::readVectorTarget(dos::getVector(n), 10,
                          std::span(reinterpret_cast<uint8_t*>(s.data()), length));
    return s;
}

class HostPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quint-pc-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        ::setenv("QUINT_RUNTIME_DIR", dir.c_str(), 1);
        // Residents detach from their parents; this process adopts them so it can reap them.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        machine = std::make_unique<pc::Machine>(std::make_unique<pc::host::HostBackend>(dir));
        scope = std::make_unique<pc::MachineScope>(*machine);
    }
    // Every resident a test started, hooks included: they were adopted by this process.
    void TearDown() override {
        for (pid_t pid : e2e::adoptedChildren("")) {
            ::kill(pid, SIGTERM);
            e2e::ends(pid);
        }
        scope.reset();
        machine.reset();
        fs::remove_all(dir);
    }

    uint16_t run(const char* name, std::vector<const char*> args = {}) {
        const dos::Result r = dos::execute(program(name).c_str(), args);
        EXPECT_TRUE(r.ok) << name << ": " << std::strerror(errno);
        return dos::returnCode();
    }
    // Starts a resident program and remembers it for the clean-up.
    void startResident(const char* name, std::vector<const char*> args, uint8_t n) {
        ASSERT_EQ(run(name, args), 0x0300);
        residents.push_back(pidAt(n));
    }
    // The connections the owner of `api` has taken, this call's own among them.
    static uint16_t connectionsTaken() {
        Registers regs;
        regs.setAh(0x0B);
        EXPECT_TRUE(dos::callInterrupt(api, regs));
        return regs.ax;
    }
    pid_t pidAt(uint8_t n) {
        Registers regs;
        regs.setAh(0x05);
        EXPECT_TRUE(dos::callInterrupt(n, regs));
        return static_cast<pid_t>(regs.ax | regs.dx << 16);
    }

    std::string dir;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<pc::MachineScope> scope;
    std::vector<pid_t> residents;
};

TEST_F(HostPrograms, ReturnCodesOfNormalExitsAndOfAResidentProgram) {
    EXPECT_EQ(run("pc_exit", {"1"}), 0x0001);
    EXPECT_EQ(run("pc_exit", {"2"}), 0x0002);
    EXPECT_EQ(run("pc_exit", {"0"}), 0x0000);
    // 0300h arrives only once the resident's vector is in place.
    EXPECT_EQ(run("pc_owner", {"64", "RadioDRV"}), 0x0300);
    EXPECT_FALSE(dos::getVector(api).isNull());
    residents.push_back(pidAt(api));
    EXPECT_EQ(run("pc_owner", {"64", "RadioDRV"}), 0x0001); // the vector is taken now
}

TEST_F(HostPrograms, ProgramThatCannotStartGivesTheSystemError) {
    const std::string missing = dir + "/no-such-program";
    errno = 0;
    const dos::Result r = dos::execute(missing.c_str());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, dos::errorFileNotFound);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(HostPrograms, SecondProgramReadsTheEntryRecordAndCallsWithANameAndADouble) {
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    uint8_t head[2];
    dos::readVectorTarget(dos::getVector(api), 0, head);
    EXPECT_EQ(head[0], 0x90);
    EXPECT_EQ(head[1], 0xEA);
    EXPECT_EQ(signature(api, 8), "RadioDRV");

    Registers regs;
    regs.setAh(0x01);
    regs.cx = 0xBEEF;
    ASSERT_TRUE(dos::callInterrupt(api, regs, nameAndDouble("FO-29", -1.25)));
    EXPECT_EQ(regs.ax, 5);
    EXPECT_EQ(static_cast<int16_t>(regs.bx), -125);
    EXPECT_EQ(regs.cx, 0xBEEF);
}

// A record answered over the socket lands in the caller's buffer, cut to the answer window, and
// a call without a buffer still works as before.
TEST_F(HostPrograms, AnswerComesBackIntoTheCallersBuffer) {
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    const char name[] = "AO-07";
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(name), sizeof name);
    std::vector<uint8_t> answer(pc::answerWindowSize + 4, 0xAA);
    Registers regs;
    regs.setAh(0x0C);
    ASSERT_TRUE(dos::callInterrupt(api, regs, data, answer));
    EXPECT_EQ(regs.ax, pc::answerWindowSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(answer.data()), "AO-07");
    EXPECT_EQ(answer[sizeof name], sizeof name + 1);
    EXPECT_EQ(answer[pc::answerWindowSize - 1], static_cast<uint8_t>(pc::answerWindowSize));
    EXPECT_EQ(answer[pc::answerWindowSize], 0);

    regs.setAh(0x0C);
    ASSERT_TRUE(dos::callInterrupt(api, regs, data));
    EXPECT_EQ(regs.ax, 0);
}

// What each way of reaching another program's vector costs its owner in connections.
TEST_F(HostPrograms, EachCallIsOneConnectionAndReadingTheRecordOrAskingForTheOwnerIsNone) {
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    const struct {
        const char* what;
        void (*reach)();
        int connections;
    } cases[] = {
        {"a call with data",
         [] {
             Registers regs;
             regs.setAh(0x01);
             EXPECT_TRUE(dos::callInterrupt(api, regs, nameAndDouble("AO-07", 2.5)));
             EXPECT_EQ(regs.bx, 250);
         },
         1},
        {"a call through a saved vector",
         [] {
             const pc::Vector saved = dos::getVector(api);
             Registers regs;
             regs.setAh(0x01);
             EXPECT_TRUE(dos::chainTo(saved, regs, nameAndDouble("AO-07", 2.5)));
         },
         1},
        {"reading the entry record", [] { EXPECT_EQ(signature(api, 8), "RadioDRV"); }, 0},
        {"asking whether it is owned", [] { EXPECT_FALSE(dos::getVector(api).isNull()); }, 0},
        {"asking whether it is free", [] { EXPECT_FALSE(dos::isFreeForPrograms(api)); }, 0},
    };
    for (const auto& c : cases) {
        const uint16_t before = connectionsTaken();
        c.reach();
        // The count's own call is one more.
        EXPECT_EQ(connectionsTaken() - before - 1, c.connections) << c.what;
    }
}

TEST_F(HostPrograms, VectorOfAProgramKilledOutrightReadsAsNull) {
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    const pc::Vector saved = dos::getVector(api);
    const fs::path copy =
        fs::path(dir) / (fs::read_symlink(fs::path(dir) / "int64").string() + ".entry");
    ASSERT_TRUE(fs::exists(copy));
    ::kill(residents.back(), SIGKILL);
    // The copy of its record it left is not read: nobody listens behind it.
    EXPECT_TRUE(eventually([&] {
        std::array<uint8_t, 8> record{};
        dos::readVectorTarget(saved, 10, record);
        return record == std::array<uint8_t, 8>{};
    }));
    EXPECT_TRUE(eventually([] { return dos::getVector(api).isNull(); }));
    EXPECT_FALSE(fs::exists(copy)); // reaped with its socket
    EXPECT_EQ(signature(api, 8), std::string(8, '\0'));
    Registers regs;
    regs.ax = 0x0100;
    EXPECT_FALSE(dos::chainTo(saved, regs));
    EXPECT_EQ(regs.ax, 0x0100);
    // The vector is free again for the next program.
    startResident("pc_owner", {"64", "RadioDRV"}, api);
}

// The copy of an owner's entry record is read only as a regular file of this user; in place of
// anything else the owner is asked.
TEST_F(HostPrograms, EntryRecordCopyIsReadOnlyAsARegularFileOfOurs) {
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    const fs::path copy =
        fs::path(dir) / (fs::read_symlink(fs::path(dir) / "int64").string() + ".entry");
    const fs::path imposter = fs::path(dir) / "imposter";
    std::FILE* f = std::fopen(imposter.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("0123456789Imposter", f);
    std::fclose(f);
    const struct {
        const char* what;
        bool (*replace)(const fs::path& copy, const fs::path& imposter);
    } cases[] = {
        {"a link to another file",
         [](const fs::path& c, const fs::path& i) { return ::symlink(i.c_str(), c.c_str()) == 0; }},
        {"a pipe nobody writes to",
         [](const fs::path& c, const fs::path&) { return ::mkfifo(c.c_str(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(copy))) << c.what;
        const std::string original = copy.string() + ".original";
        fs::rename(copy, original);
        ASSERT_TRUE(c.replace(copy, imposter)) << c.what;
        const uint16_t before = connectionsTaken();
        EXPECT_EQ(signature(api, 8), "RadioDRV") << c.what;
        EXPECT_EQ(connectionsTaken() - before - 1, 1) << c.what << ": the owner was not asked";
        fs::remove(copy);
        fs::rename(original, copy);
    }
}

TEST_F(HostPrograms, HookedVectorPassesCallsOnToThePreviousOwner) {
    startResident("pc_owner", {"63", "RotorDRV+OrbitDRV"}, 0x63);
    const pid_t owner = residents.back();
    ASSERT_EQ(run("pc_hook", {"63"}), 0x0300);
    EXPECT_EQ(signature(0x63, 4), "Hook");

    Registers regs;
    regs.setAh(0x01);
    ASSERT_TRUE(dos::callInterrupt(0x63, regs, nameAndDouble("AO-07", 2.5)));
    EXPECT_EQ(regs.ax, 5);
    EXPECT_EQ(regs.bx, 250);
    EXPECT_EQ(pidAt(0x63), owner); // the owner answers, through the hook
    regs = {};
    regs.setAh(0x06);
    ASSERT_TRUE(dos::callInterrupt(0x63, regs));
    EXPECT_EQ(regs.ax, 3);
    // The hook is a resident of its own: kill it when done.
    ::kill(owner, SIGTERM);
    EXPECT_TRUE(eventually([&] { return ::waitpid(owner, nullptr, WNOHANG) != 0; }));
    residents.erase(residents.begin());
    // The hook still runs, but what it passes on reaches nobody.
    regs = {};
    regs.setAh(0x01);
    EXPECT_TRUE(dos::callInterrupt(0x63, regs, nameAndDouble("AO-07", 2.5)));
    EXPECT_EQ(regs.ax, 0x0100);
    // The vector is free for a new owner, which takes the old one's place behind the hook.
    EXPECT_TRUE(dos::getVector(0x63).isNull());
    startResident("pc_owner", {"63", "RotorDRV+OrbitDRV"}, 0x63);
    EXPECT_NE(residents.back(), owner);
    EXPECT_EQ(signature(0x63, 4), "Hook");
    regs = {};
    regs.setAh(0x06);
    ASSERT_TRUE(dos::callInterrupt(0x63, regs));
    EXPECT_EQ(regs.ax, 6);
}

TEST_F(HostPrograms, HooksStoppingInAnyOrderLeaveEveryChainReachingTheOwner) {
    for (const bool frontFirst : {true, false}) {
        SCOPED_TRACE(frontFirst ? "front hook stops first" : "hook behind stops first");
        startResident("pc_owner", {"63", "RotorDRV+OrbitDRV"}, 0x63);
        const pid_t owner = residents.back();
        ASSERT_EQ(run("pc_hook", {"63"}), 0x0300);
        const std::vector<pid_t> behind = e2e::adoptedChildren("pc_hook");
        ASSERT_EQ(run("pc_hook", {"63"}), 0x0300);
        std::vector<pid_t> hooks = e2e::adoptedChildren("pc_hook");
        ASSERT_EQ(hooks.size(), 2u);
        const pid_t front = hooks[0] == behind[0] ? hooks[1] : hooks[0];
        for (const pid_t hook :
             frontFirst ? std::vector{front, behind[0]} : std::vector{behind[0], front}) {
            ::kill(hook, SIGTERM);
            ASSERT_TRUE(e2e::ends(hook));
            EXPECT_EQ(pidAt(0x63), owner); // the call went through every hook that runs
            Registers regs;
            regs.setAh(0x01);
            ASSERT_TRUE(dos::callInterrupt(0x63, regs, nameAndDouble("AO-07", 2.5)));
            EXPECT_EQ(regs.bx, 250);
        }
        ::kill(owner, SIGTERM);
        ASSERT_TRUE(e2e::ends(owner));
        residents.clear();
        EXPECT_TRUE(dos::getVector(0x63).isNull());
        EXPECT_TRUE(fs::is_empty(dir)); // no link is left that leads nowhere
    }
}

uint16_t sevenHandlerAx = 0;
void answerSeven(Registers& regs, std::span<const uint8_t> data) {
    regs.ax = static_cast<uint16_t>(700 + data.size());
    regs.bx = 7;
    sevenHandlerAx = regs.ax;
}

TEST_F(HostPrograms, CallerKeepsServingItsOwnVectorWhileItWaits) {
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    dos::setVector(0x66, pc::Vector(answerSeven));
    Registers regs;
    regs.setAh(0x08);
    regs.bx = 0x66; // the owner calls back into this program before it answers
    const uint8_t data[3] = {'a', 'b', 0};
    ASSERT_TRUE(dos::callInterrupt(api, regs, data));
    EXPECT_EQ(regs.ax, 703);
    EXPECT_EQ(regs.bx, 7);
    dos::setVector(0x66, pc::Vector());
}

int consoleWrite = -1;
int callerDirectory = -1;
pc::host::CallerDescriptors testContext() {
    return {callerDirectory, consoleWrite};
}

TEST_F(HostPrograms, CallCarriesTheCallersDirectoryAndConsole) {
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    const fs::path work = fs::path(dir) / "work";
    fs::create_directory(work);
    {
        std::FILE* f = std::fopen((work / "probe.txt").c_str(), "w");
        std::fputs("seen from the caller", f);
        std::fclose(f);
    }
    int console[2];
    ASSERT_EQ(::pipe(console), 0);
    consoleWrite = console[1];
    callerDirectory = ::open(work.c_str(), O_RDONLY | O_DIRECTORY);
    const pc::host::CallerContextHooks saved = pc::host::callerContextHooks();
    pc::host::setCallerContextHooks({testContext, saved.enter, saved.leave});
    Registers regs;
    regs.setAh(0x07);
    EXPECT_TRUE(dos::callInterrupt(api, regs));
    pc::host::setCallerContextHooks(saved);
    char buf[64] = {};
    EXPECT_GT(::read(console[0], buf, sizeof(buf) - 1), 0);
    EXPECT_STREQ(buf, "seen from the caller");
    ::close(console[0]);
    ::close(console[1]);
    ::close(callerDirectory);
}

constexpr ssize_t notConnected = -2;

// A client that speaks the wire by hand: returns the reply's size; 0 or -1 when the owner
// refused (closed, or reset with the request unread); `notConnected`.
ssize_t rawRequest(const std::string& dir, uint8_t n, const void* bytes, std::size_t size) {
    char link[8];
    std::snprintf(link, sizeof(link), "int%02X", n);
    const std::string target = fs::read_symlink(fs::path(dir) / link).string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s/%s", dir.c_str(), target.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return notConnected;
    }
    if (size > 0) {
        ::send(fd, bytes, size, MSG_NOSIGNAL);
    }
    pollfd p{fd, POLLIN, 0};
    char reply[512];
    const ssize_t got = ::poll(&p, 1, 5000) == 1 ? ::recv(fd, reply, sizeof(reply), 0) : -1;
    ::close(fd);
    return got;
}

std::vector<uint8_t> request(uint8_t kind, uint8_t n, uint16_t length, std::size_t dataBytes) {
    pc::host::wire::RequestHeader h{pc::host::wire::requestMagic, kind, n, length, 0, 0, {}};
    h.regs.ax = 0x0100;
    std::vector<uint8_t> bytes(sizeof(h) + dataBytes, 'x');
    std::memcpy(bytes.data(), &h, sizeof(h));
    return bytes;
}

TEST_F(HostPrograms, MalformedRequestsAreRefusedAndTheOwnerGoesOn) {
    using namespace pc::host::wire;
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    std::vector<uint8_t> badMagic = request(callKind, api, 0, 0);
    badMagic[0] ^= 0xFF;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"nothing at all", {}},
        {"shorter than a header", std::vector<uint8_t>(10, 0)},
        {"wrong magic", badMagic},
        {"unknown kind", request(9, api, 0, 0)},
        {"another vector", request(callKind, 0x65, 0, 0)},
        {"data shorter than declared", request(callKind, api, 20, 10)},
        {"data longer than declared", request(callKind, api, 4, 10)},
        {"window oversized", request(callKind, api, 300, 300)},
        {"datagram oversized", request(callKind, api, 256, 400)},
    };
    for (const auto& c : cases) {
        const ssize_t got = rawRequest(dir, api, c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(got == 0 || got == -1) << c.what << ": " << got;
    }
    // A well-formed request by hand is served, and so is a normal call after all of them.
    const auto good = request(callKind, api, 0, 0);
    EXPECT_EQ(rawRequest(dir, api, good.data(), good.size()),
              static_cast<ssize_t>(sizeof(ResponseHeader)));
    Registers regs;
    regs.setAh(0x01);
    ASSERT_TRUE(dos::callInterrupt(api, regs, nameAndDouble("RS-12", 1.0)));
    EXPECT_EQ(regs.ax, 5);
}

// Most callers' requests are there as their connection is taken, and are served at once; one that
// comes later is waited for and served as well.
TEST_F(HostPrograms, RequestSentAfterItsConnectionWasTakenIsServed) {
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    const uint16_t before = connectionsTaken();
    const std::vector<int> client = e2e::silentClients(dir, api, 1);
    ASSERT_EQ(client.size(), 1u);
    uint16_t counts = 0;
    ASSERT_TRUE(eventually([&] { return connectionsTaken() - before - ++counts == 1; }));
    const auto good = request(pc::host::wire::callKind, api, 0, 0);
    ASSERT_EQ(::send(client[0], good.data(), good.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(good.size()));
    pollfd p{client[0], POLLIN, 0};
    char reply[512];
    EXPECT_EQ(::poll(&p, 1, 5000) == 1 ? ::recv(client[0], reply, sizeof(reply), 0) : -1,
              static_cast<ssize_t>(sizeof(pc::host::wire::ResponseHeader)));
    ::close(client[0]);
}

TEST_F(HostPrograms, CallFromAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to call as another user";
    }
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    // Open the files up, so that only the owner's check of the caller stands in the way.
    fs::permissions(dir, fs::perms::all);
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!fs::is_symlink(entry.symlink_status())) {
            fs::permissions(entry.path(), fs::perms::all);
        }
    }
    const auto good = request(pc::host::wire::callKind, api, 0, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(3);
        }
        const ssize_t got = rawRequest(dir, api, good.data(), good.size());
        ::_exit(got == notConnected ? 2 : got <= 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: served, 2: could not connect, 3: no uid change";
    EXPECT_EQ(rawRequest(dir, api, good.data(), good.size()),
              static_cast<ssize_t>(sizeof(pc::host::wire::ResponseHeader)));
}

TEST_F(HostPrograms, StoppedResidentGivesItsVectorUp) {
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    ::kill(residents.back(), SIGTERM);
    EXPECT_TRUE(eventually([&] { return ::waitpid(residents.back(), nullptr, WNOHANG) != 0; }));
    residents.clear();
    EXPECT_TRUE(dos::getVector(api).isNull());
    EXPECT_TRUE(fs::is_empty(dir)); // neither its link nor its socket is left behind
}

TEST_F(HostPrograms, SilentClientsHoldNeitherTheTicksNorTheOtherCallers) {
    startResident("pc_owner", {"64", "RadioDRV"}, api);
    const auto ticksCounted = [] {
        Registers regs;
        regs.setAh(0x09);
        EXPECT_TRUE(dos::callInterrupt(api, regs));
        return regs.ax;
    };
    // The owner answers this caller and goes on ticking while `clients` are held: the ticks
    // come before any of them is dropped for its silence.
    const auto ticksGoOnWhile = [&](const std::vector<int>& clients) {
        const uint16_t before = ticksCounted();
        EXPECT_TRUE(eventually([&] { return ticksCounted() >= before + 3; }));
        EXPECT_LT(droppedBy(clients), static_cast<int>(clients.size())) << "all dropped first";
    };
    Registers regs;
    regs.setAh(0x0A);
    ASSERT_TRUE(dos::callInterrupt(api, regs));
    const std::vector<int> silent = e2e::silentClients(dir, api, 500);
    EXPECT_EQ(silent.size(), 500u);
    // Beyond 256 waiting, the oldest go as the next come, well before any is a second silent.
    EXPECT_TRUE(
        eventually([&] { return droppedBy(silent) >= 500 - 256; }, std::chrono::milliseconds(500)))
        << droppedBy(silent) << " dropped";
    ticksGoOnWhile(silent);
    // Past the time the rest are dropped at, and into a fresh flood of them.
    EXPECT_TRUE(eventually([&] { return droppedBy(silent) == 500; }))
        << droppedBy(silent) << " dropped";
    const std::vector<int> more = e2e::silentClients(dir, api, 100);
    ticksGoOnWhile(more);
    for (int fd : silent) {
        ::close(fd);
    }
    for (int fd : more) {
        ::close(fd);
    }
}

int hostTicks = 0;
void countTick(Registers&, std::span<const uint8_t>) {
    ++hostTicks;
}

TEST_F(HostPrograms, HostTimerTicksThroughTheBiosPath) {
    hostTicks = 0;
    dos::setVector(0x1C, pc::Vector(countTick));
    const uint32_t before = machine->bios().dword(pc::BiosDataArea::tickCount);
    while (hostTicks < 3) {
        machine->idle();
    }
    EXPECT_EQ(machine->bios().dword(pc::BiosDataArea::tickCount) - before, 3u);
    EXPECT_EQ(machine->pics().master().isr(), 0);
}

// What a tick's handler starts runs at the line's pace from the time of the tick, not from a
// clock that lags it: a character due a few milliseconds on does not go out at once.
std::chrono::steady_clock::time_point tickedAt;
std::chrono::steady_clock::time_point ranAt;
bool ran = false;
void scheduleFromTick(Registers&, std::span<const uint8_t>) {
    if (hostTicks++ != 1) {
        return; // the second tick: the first may find the clock just started
    }
    tickedAt = std::chrono::steady_clock::now();
    pc::Machine& m = pc::machine();
    m.events().at(m.events().now() + pc::fromMicroseconds(5000), [] {
        ranAt = std::chrono::steady_clock::now();
        ran = true;
    });
}

TEST_F(HostPrograms, EventsStartedByATickRunAfterTheirDelay) {
    hostTicks = 0;
    ran = false;
    dos::setVector(0x1C, pc::Vector(scheduleFromTick));
    while (!ran) {
        machine->idle();
    }
    EXPECT_GE(ranAt - tickedAt, std::chrono::microseconds(4000));
}

TEST(HostBiosDataArea, ListsTheConfiguredPorts) {
    ::setenv("QVCOM2", "/dev/ttyUSB0", 1);
    ::setenv("QVLPT1", "/dev/parport0", 1);
    ::unsetenv("QVCOM1");
    pc::Machine m(std::make_unique<pc::host::HostBackend>(""));
    EXPECT_EQ(m.bios().comBase(1), 0);
    EXPECT_EQ(m.bios().comBase(2), 0x2F8);
    EXPECT_EQ(m.bios().word(pc::BiosDataArea::comTable + 2), 0x2F8);
    EXPECT_EQ(m.bios().lptBase(1), 0x378);
    EXPECT_EQ(m.bios().lptBase(2), 0);
}

} // namespace
