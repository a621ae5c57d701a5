// The messages of an interrupt call between programs, one datagram each way on a sequenced-
// packet socket. A request carries the caller's directory and console as two descriptors.
#pragma once

#include "pc/Registers.h"
#include "pc/Vector.h"

#include <cstddef>
#include <cstdint>

namespace pc::host::wire {

inline constexpr uint32_t requestMagic = 0x51494E54;  // "TNIQ" on the wire
inline constexpr uint32_t responseMagic = 0x51524554; // "TERQ"

enum Kind : uint8_t { callKind = 1, readKind = 2 };

struct RegisterBlock {
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;
};

struct RequestHeader {
    uint32_t magic;
    uint8_t kind;
    uint8_t vector;
    uint16_t dataLength; // call: bytes of DS:DX that follow
    uint16_t offset;     // read: where in the entry record
    uint16_t count;      // read: how many bytes; call: the size of the caller's answer buffer
    RegisterBlock regs;
};

struct ResponseHeader {
    uint32_t magic;
    uint8_t served; // 0: the owner had no handler there any more
    uint8_t reserved;
    uint16_t dataLength;   // read: bytes of the record; call: the lines it logged, last
    uint16_t answerLength; // call: bytes of the caller's answer buffer, right after the header
    uint16_t unused;
    RegisterBlock regs;
};

static_assert(sizeof(RequestHeader) == 32 && sizeof(ResponseHeader) == 32);

inline constexpr std::size_t maxRequest = sizeof(RequestHeader) + dataWindowSize;
inline constexpr std::size_t maxResponse =
    sizeof(ResponseHeader) + answerWindowSize + dataWindowSize;

inline RegisterBlock toWire(const Registers& r) {
    return {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.flags};
}
inline Registers fromWire(const RegisterBlock& r) {
    Registers out;
    out.ax = r.ax;
    out.bx = r.bx;
    out.cx = r.cx;
    out.dx = r.dx;
    out.si = r.si;
    out.di = r.di;
    out.bp = r.bp;
    out.ds = r.ds;
    out.es = r.es;
    out.flags = r.flags;
    return out;
}

} // namespace pc::host::wire
