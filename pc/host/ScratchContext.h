// A private scratch directory with captured standard output, standard error and console, made
// the current caller's context for the object's lifetime, with the host's files under the
// simulated machines' DOS services. For tests, fuzz targets and benchmarks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/CallerContext.h"
#include "pc/SimulatedBackend.h"
#include "pc/host/PosixDosHost.h"

namespace pc::host {

class ScratchContext {
public:
    ScratchContext();
    ~ScratchContext();
    ScratchContext(const ScratchContext&) = delete;
    ScratchContext& operator=(const ScratchContext&) = delete;

    const std::string& path() const { return directory; }
    void writeFile(const std::string& name, std::string_view bytes) const;
    std::optional<std::string> readFile(const std::string& name) const;
    bool exists(const std::string& name) const;

    // Everything written so far; taking it empties the capture.
    std::string takeOutput() { return take(context.stdoutFd); }
    std::string takeErrorOutput() { return take(context.stderrFd); }
    std::string takeConsole() { return take(context.consoleFd); }

private:
    static std::string take(int fd);

    std::string directory;
    CallerContext context;
    PosixDosHost files;
    std::optional<CallerContext::Scope> scope;
    std::optional<SimulatedBackend::DosHostScope> filesScope;
};

} // namespace pc::host
