// The lock a resident holds in the runtime directory from before it looks at its vectors until
// it has offered them: two programs started at the same moment take turns, so the second finds
// the first's vectors taken instead of both taking them.
#pragma once

#include <string>

namespace pc::host {

class LoadLock {
public:
    LoadLock() = default;
    ~LoadLock() { release(); }
    LoadLock(const LoadLock&) = delete;
    LoadLock& operator=(const LoadLock&) = delete;

    // Waits (a few seconds at most) for the lock "load.lock" in `directory`. False, with the
    // reason, when it could not be had.
    bool take(const std::string& directory, std::string& why);
    void release();

private:
    int fd_ = -1;
};

} // namespace pc::host
