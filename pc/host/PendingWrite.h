// A device holding bytes for its descriptor: the backend has them written just before the
// program next waits, so the bytes of one wake leave in one write without a wake of their own.
#pragma once

namespace pc::host {

class PendingWrite {
public:
    virtual void writeNow() = 0;

protected:
    ~PendingWrite() = default;
};

} // namespace pc::host
