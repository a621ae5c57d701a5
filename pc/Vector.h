// An interrupt vector's value: null (0000:0000), a handler of this program, or a handler that
// another program owns. A handler gets the interrupt's registers, which it may change for the
// caller, and the caller's data at DS:DX: a bounded window of at most `dataWindowSize` bytes
// that is always followed by a NUL, so a name in it can be read as a C string safely. A caller
// that expects a record back passes its answer buffer too: the handler finds it, zero-filled and
// at most `answerWindowSize` bytes, through `answerBuffer()`, and what it writes there reaches the
// caller's buffer when the call returns.
#pragma once

#include "pc/Registers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace pc {

inline constexpr std::size_t dataWindowSize = 256;
inline constexpr std::size_t answerWindowSize = 1024;

using Handler = void (*)(Registers& regs, std::span<const uint8_t> data);

// A handler of another program, as this program reaches it.
class RemoteHandler {
public:
    virtual ~RemoteHandler() = default;
    // False when its owner is gone; nothing ran then. `answer` is the caller's answer buffer.
    virtual bool call(Registers& regs, std::span<const uint8_t> data,
                      std::span<uint8_t> answer) const = 0;
    // Fills `out` from the owner's entry record at `offset`; false when its owner is gone.
    virtual bool read(uint16_t offset, std::span<uint8_t> out) const = 0;
    // Names the owner's entry: two remote vectors are equal when their names are.
    virtual std::string name() const = 0;
    // Whether its owner is still there, found without calling it: the owner sees nothing of
    // the question. A handler that cannot tell is taken to be there; its call finds out.
    virtual bool isOwned() const { return true; }
};

class Vector {
public:
    Vector() = default;
    // `target` is the entry record other programs read at the vector (empty: none).
    Vector(Handler handler, std::span<const uint8_t> target = {})
        : handler_(handler), target_(target) {}
    explicit Vector(std::shared_ptr<const RemoteHandler> remote) : remote_(std::move(remote)) {}

    // A remote vector whose owner is gone is null too; only this asks the owner's presence.
    bool isNull() const { return !handler_ && !(remote_ && remote_->isOwned()); }
    bool isLocal() const { return handler_ != nullptr; }
    bool isRemote() const { return remote_ != nullptr; }
    Handler handler() const { return handler_; }
    std::span<const uint8_t> target() const { return target_; }
    const std::shared_ptr<const RemoteHandler>& remote() const { return remote_; }

    // Runs the handler as INT would, with the data cut to the bounded window. A null vector
    // runs nothing; the result says whether a handler ran. What the handler answered fills the
    // start of `answer`; the rest of it is zero.
    bool call(Registers& regs, std::span<const uint8_t> data = {},
              std::span<uint8_t> answer = {}) const;
    // The bytes at the vector's target plus `offset`. Past the end of an entry record, at a null
    // vector and at one whose owner is gone, they read as zero.
    void read(uint16_t offset, std::span<uint8_t> out) const;

    bool operator==(const Vector& other) const;

private:
    Handler handler_ = nullptr;
    std::span<const uint8_t> target_;
    std::shared_ptr<const RemoteHandler> remote_;
};

// The answer buffer of the call this program's handler is serving: empty when its caller gave
// none, and outside a call.
std::span<uint8_t> answerBuffer();

} // namespace pc
