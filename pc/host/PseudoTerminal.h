// The device end of a pseudo-terminal, for a simulated device that a program opens as a serial
// port. The name to give that program is the link, when one is asked for: it points at the
// current terminal, so the device can be unplugged and plugged in again (a new terminal) under
// the same name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc::host {

class PseudoTerminal {
public:
    explicit PseudoTerminal(std::string link = {});
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // A new terminal, raw, with the link pointing at it. False when none can be had, or when
    // something other than a link to a pseudo-terminal (as this class leaves) stands at the
    // link's name: that is never replaced. `problem` says why.
    bool plug();
    // The far end sees a hang-up; the link is removed while it still points at this terminal.
    void unplug();
    const std::string& problem() const { return problem_; }

    bool isPlugged() const { return master_ >= 0; }
    int fd() const { return master_; }
    // The link, or the terminal's own name when there is no link.
    const std::string& name() const { return link_.empty() ? terminal_ : link_; }
    const std::string& terminal() const { return terminal_; }

    // What the far end has written; empty when nothing is there.
    std::string read();
    void write(std::string_view bytes);
    // The characters a second the far end set the line to (start, data, parity and stop bits
    // each); 0 when it is not plugged or its speed is none of a serial port's.
    uint32_t charactersPerSecond() const;

private:
    std::string link_;
    std::string terminal_;
    int master_ = -1;
    // Held open so that the master does not read as hung up before the far end opens it.
    int slave_ = -1;
    std::string problem_;
};

// Waits up to `timeoutMs` (-1: for ever) for one of `fds` to become readable or hang up; the
// ones that did.
std::vector<int> waitReadable(const std::vector<int>& fds, int timeoutMs);
// What can be read from `fd` now; empty at its end or when nothing is there.
std::string readAvailable(int fd);

} // namespace pc::host
