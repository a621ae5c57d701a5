// What the end-to-end tests of a station on a simulated radio share: quintsim with its controls
// on a pipe and its display read back, and a fixture that runs it beside quint and quinttsr.
#pragma once

#include "ProgramSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace e2e {

inline const std::string bin = QUINT_BIN_DIR;

// The two VFOs a Kenwood or CAT radio shows.
struct Dial {
    int64_t a = -1;
    int64_t b = -1;
    bool operator==(const Dial&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Dial& d) {
    return out << "A " << d.a << " B " << d.b;
}

// quintsim with its controls on a pipe and its display read back line by line.
class Simulator {
public:
    Simulator(const std::string& model, const std::string& link) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            return;
        }
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execl((bin + "/quintsim").c_str(), "quintsim", model.c_str(), link.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        controls = in[1];
        display = out[0];
        ::fcntl(display, F_SETFL, O_NONBLOCK);
    }
    ~Simulator() {
        ::close(controls);
        ::close(display);
        if (pid > 0) {
            endChild(pid);
        }
    }
    // Killed without a chance to tidy up: its link is left pointing at a terminal that is gone.
    void kill() {
        ::kill(pid, SIGKILL);
        ends(pid);
        pid = -1;
    }

    void control(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(controls, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // The display's lines so far.
    const std::string& shown() {
        char buffer[4096];
        for (ssize_t n; (n = ::read(display, buffer, sizeof buffer)) > 0;) {
            output.append(buffer, static_cast<std::size_t>(n));
        }
        return output;
    }
    // The terminal of the last "device: /dev/pts/N" line once it is out; empty if none comes.
    std::string device() {
        std::string name;
        eventually([&] {
            const std::string& text = shown();
            const std::size_t start = text.rfind("device: ");
            const std::size_t end = start == std::string::npos ? start : text.find('\n', start);
            if (end == std::string::npos) {
                return false;
            }
            name = text.substr(start + 8, end - start - 8);
            return true;
        });
        return name;
    }
    // Whether the line "link: LINK" comes.
    bool showsLink(const std::string& link) {
        return eventually(
            [&] { return shown().find("link: " + link + "\n") != std::string::npos; });
    }
    // The dial on the last complete display line: "A 145.898540 USB | B 435.904360 LSB | ...";
    // for an FT-847, its satellite receive and transmit VFOs as A and B:
    // "MAIN 145.900000 USB | RX 145.898540 USB | TX 435.904360 LSB ...".
    Dial dial() {
        const std::string& text = shown();
        const std::size_t end = text.rfind('\n');
        if (end == std::string::npos || end == 0) {
            return Dial{};
        }
        const std::size_t vfoLine = text.rfind("\nA ", end - 1);
        const std::size_t satelliteLine = text.rfind("| RX ", end);
        const bool satellite = satelliteLine != std::string::npos &&
                               (vfoLine == std::string::npos || satelliteLine > vfoLine);
        const std::size_t at = satellite ? satelliteLine : vfoLine + 1;
        if (!satellite && vfoLine == std::string::npos) {
            return Dial{};
        }
        const std::string line = text.substr(at, text.find('\n', at) - at);
        const char* format = satellite ? "| RX %u.%u %*s | TX %u.%u" : "A %u.%u %*s | B %u.%u";
        Dial d;
        unsigned aMhz, aHz, bMhz, bHz;
        if (std::sscanf(line.c_str(), format, &aMhz, &aHz, &bMhz, &bHz) == 4) {
            d.a = static_cast<int64_t>(aMhz) * 1000000 + aHz;
            d.b = static_cast<int64_t>(bMhz) * 1000000 + bHz;
        }
        return d;
    }

    // The last complete display line that starts with `prefix`; empty when there is none.
    std::string lastLineStarting(const std::string& prefix) {
        const std::string& text = shown();
        const std::size_t end = text.rfind('\n');
        if (end == std::string::npos) {
            return {};
        }
        const std::size_t start = text.rfind("\n" + prefix, end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        if (text.compare(from, prefix.size(), prefix) != 0) {
            return {};
        }
        return text.substr(from, text.find('\n', from) - from);
    }

    pid_t pid = -1;

private:
    int controls = -1;
    int display = -1;
    std::string output;
};

// quintsim running `model` on a pseudo-terminal linked as root/radio, a `config` in the working
// directory, and quint run there with the radio as COM1.
class SimulatedRadioStation : public ProgramDirectories {
protected:
    void SetUp() override {
        ProgramDirectories::SetUp();
        comDevice = (root / "radio").string();
        ::setenv("QVORB", "0", 1);
        writeConfig(config);
        radio = std::make_unique<Simulator>(model, comDevice);
        ASSERT_EQ(radio->device().rfind("/dev/pts/", 0), 0u) << radio->shown();
        ASSERT_TRUE(radio->showsLink(comDevice));
    }
    // The tuner first: a radio gone before it would leave it reopening a terminal that another
    // test's simulator may get next.
    void TearDown() override {
        stopChildren("quinttsr");
        radio.reset();
        ProgramDirectories::TearDown();
    }

    std::string quint(const std::string& arguments, int status = 0) {
        return run("quint", arguments, status);
    }
    // One of the programs, in the working directory with COM1 on the radio: what it printed.
    // It must end with `status`.
    std::string run(const std::string& program, const std::string& arguments, int status = 0) {
        const fs::path out = root / "out";
        const fs::path err = root / "err";
        const std::string command = commandLine(program, arguments, out, err);
        EXPECT_EQ(runCommand(command), status) << command;
        errors = readAll(err);
        return readAll(out);
    }
    std::string commandLine(const std::string& program, const std::string& arguments,
                            const fs::path& out, const fs::path& err) const {
        return "cd '" + (root / "work").string() + "' && QVCOM1='" + comDevice + "' '" + bin + "/" +
               program + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    }
    // `quint select <satellite> && quint tune 1e-5` as one command line, as the README gives it:
    // what each printed, or "" for both when the line failed.
    std::pair<std::string, std::string> selectThenTune(const std::string& satellite) {
        const std::string line =
            commandLine("quint", "select " + satellite, root / "out", root / "err") + " && " +
            commandLine("quint", "tune 1e-5", root / "tuned", root / "err");
        const int status = runCommand(line);
        errors = readAll(root / "err");
        if (status != 0) {
            return {};
        }
        return {readAll(root / "out"), readAll(root / "tuned")};
    }
    std::string tune(double v) {
        char text[64];
        std::snprintf(text, sizeof text, "tune %.10g", v);
        return quint(text);
    }

    std::unique_ptr<Simulator> radio;
    std::string comDevice; // QVCOM1: the radio's link
    std::string errors;    // what the last quint command (and a resident it started) wrote there
    std::string model;
    const char* config = "";
};

} // namespace e2e
