// The DOS file services over host descriptors. Handles 0 to 2 are the current caller's standard
// streams; files opened by the program get handles from 5 up, as under DOS.
#include <array>
#include <cstring>
#include <memory>

#include "pc/CallerContext.h"
#include "pc/Dos.h"
#include "pc/DosHost.h"
#include "pc/Machine.h"

namespace dos {

namespace {

// The handle indexes the table directly, so slots 0 to 4 stay unused.
constexpr uint16_t firstFileHandle = 5;
// An exclusive bound: handles run from 5 to 19, so at most 15 files are open at once.
constexpr uint16_t handleCount = 20;
// The line reader asks for one byte at a time; a block read keeps that cheap on the host.
constexpr size_t readBlock = 512;

// One slot of the handle table, free while hostFd is negative. The bytes read ahead but not yet
// delivered are buffer[next] up to buffer[end - 1]; the buffer is allocated at the first small
// read.
struct OpenFile {
    int hostFd = -1;
    std::unique_ptr<char[]> buffer;
    size_t next = 0;
    size_t end = 0;

    size_t buffered() const { return end - next; }
};

pc::DosHost& host() {
    return pc::machine().backend().dosHost();
}

// One table for the whole process, whichever caller context is current.
std::array<OpenFile, handleCount>& files() {
    static std::array<OpenFile, handleCount> table;
    return table;
}

// Null for a handle out of range or a free slot. The pointer stays usable because the array never
// moves, but close resets what it points to.
OpenFile* fileOf(uint16_t handle) {
    if (handle < firstFileHandle || handle >= handleCount || files()[handle].hostFd < 0) {
        return nullptr;
    }
    return &files()[handle];
}

// Gives -1 for any handle above 2, so callers try this first and fileOf next; handles 3 and 4 fail
// in both.
int standardFdOf(uint16_t handle) {
    const pc::CallerContext& context = pc::CallerContext::current();
    switch (handle) {
    case stdinHandle:
        return pc::CallerContext::standardInput;
    case stdoutHandle:
        return context.stdoutFd;
    case stderrHandle:
        return context.stderrFd;
    default:
        return -1;
    }
}

Result failure(uint16_t code) {
    return {false, code};
}

// The value is cut to 16 bits. Transfer counts fit because read and write ask for at most 65535
// bytes; openWithHandle keeps descriptors out of this path.
Result fromHost(pc::FileResult result) {
    if (result.value < 0) {
        return failure(result.error);
    }
    return {true, static_cast<uint16_t>(result.value)};
}

// The first free handle, or 0 when all are taken.
uint16_t freeHandle() {
    for (uint16_t handle = firstFileHandle; handle < handleCount; ++handle) {
        if (files()[handle].hostFd < 0) {
            return handle;
        }
    }
    return 0;
}

// The host file is opened only once a handle is known to be free, so that nothing is made that
// the program cannot reach.
template <typename Open> Result openWithHandle(Open open) {
    const uint16_t handle = freeHandle();
    if (handle == 0) {
        return failure(errorTooManyOpenFiles);
    }
    pc::FileResult opened = open();
    if (opened.value < 0) {
        return failure(opened.error);
    }
    // The slot starts with no read-ahead from an earlier file. The program receives the table
    // index, while the host descriptor stays in the slot.
    files()[handle] = OpenFile{};
    files()[handle].hostFd = static_cast<int>(opened.value);
    return {true, handle};
}

uint16_t takeBuffered(OpenFile& file, char* out, uint16_t count) {
    // The smaller of the two sizes, so the result fits 16 bits: with 30 bytes left, a request for
    // 100 gets 30 and no refill follows in the same call.
    size_t taken = file.buffered() < count ? file.buffered() : count;
    std::memcpy(out, file.buffer.get() + file.next, taken);
    file.next += taken;
    return static_cast<uint16_t>(taken);
}

// Refills only when the buffer is empty. Reading single bytes from a 600-byte file, where the host
// fills each block, costs one host read for bytes 1 to 512 and another for the remaining 88. At
// the end of the file the host's 0 becomes a successful read of 0 bytes.
Result readFile(OpenFile& file, char* out, uint16_t count) {
    if (file.buffered() == 0) {
        // A large read goes straight into the caller's memory. This is done only with an empty
        // buffer, otherwise it would skip bytes read ahead earlier.
        if (count >= readBlock) {
            return fromHost(host().readSome(file.hostFd, out, count));
        }
        if (!file.buffer) {
            file.buffer = std::make_unique<char[]>(readBlock);
        }
        pc::FileResult got = host().readSome(file.hostFd, file.buffer.get(), readBlock);
        if (got.value < 0) {
            return failure(got.error);
        }
        // Set only after a successful read, so a failed one leaves the buffer empty and the next
        // call asks the host again.
        file.next = 0;
        file.end = static_cast<size_t>(got.value);
    }
    return {true, takeBuffered(file, out, count)};
}

} // namespace

Result createTemporary(const char* prefix, char (&name)[temporaryNameSize]) {
    const int directory = pc::CallerContext::current().directoryFd;
    // Capturing by reference is sound here because openWithHandle runs the lambda before it
    // returns.
    return openWithHandle(
        [&] { return host().createUnique(directory, prefix, name, sizeof name); });
}

Result lock(const char* name) {
    constexpr int lockWaitMs = 10000;
    const int directory = pc::CallerContext::current().directoryFd;
    // The lock lives as long as the returned handle: close releases it. The host waits up to 10000
    // ms, or 10 seconds, for another holder.
    return openWithHandle([&] { return host().lockNamed(directory, name, lockWaitMs); });
}

Result open(const char* name, uint8_t accessMode) {
    if (accessMode != readOnly) {
        return failure(errorAccessDenied);
    }
    const int directory = pc::CallerContext::current().directoryFd;
    return openWithHandle([&] { return host().openForReading(directory, name); });
}

Result close(uint16_t handle) {
    if (standardFdOf(handle) >= 0) {
        return {true, 0}; // the standard streams belong to the caller's context
    }
    OpenFile* file = fileOf(handle);
    if (!file) {
        return failure(errorInvalidHandle);
    }
    // The descriptor is saved before the slot is reset. Resetting first frees the handle even when
    // the host reports an error on closing, and drops any unread bytes.
    int fd = file->hostFd;
    *file = OpenFile{};
    Result closed = fromHost(host().closeFile(fd));
    return closed.ok ? Result{true, 0} : closed;
}

Result read(uint16_t handle, void* buffer, uint16_t count) {
    char* out = static_cast<char*>(buffer);
    if (int fd = standardFdOf(handle); fd >= 0) {
        return fromHost(host().readSome(fd, out, count));
    }
    OpenFile* file = fileOf(handle);
    if (!file) {
        return failure(errorInvalidHandle);
    }
    return readFile(*file, out, count);
}

Result write(uint16_t handle, const void* buffer, uint16_t count) {
    if (int fd = standardFdOf(handle); fd >= 0) {
        return fromHost(host().writeAll(fd, buffer, count));
    }
    OpenFile* file = fileOf(handle);
    if (!file) {
        return failure(errorInvalidHandle);
    }
    return fromHost(host().writeAll(file->hostFd, buffer, count));
}

Result remove(const char* name) {
    Result removed = fromHost(host().unlinkFile(pc::CallerContext::current().directoryFd, name));
    return removed.ok ? Result{true, 0} : removed;
}

Result rename(const char* from, const char* to) {
    Result renamed =
        fromHost(host().renameFile(pc::CallerContext::current().directoryFd, from, to));
    return renamed.ok ? Result{true, 0} : renamed;
}

Result commit(uint16_t handle) {
    // Standard streams succeed here without a sync by the host.
    if (standardFdOf(handle) >= 0) {
        return {true, 0};
    }
    OpenFile* file = fileOf(handle);
    if (!file) {
        return failure(errorInvalidHandle);
    }
    Result synced = fromHost(host().syncToDisk(file->hostFd));
    return synced.ok ? Result{true, 0} : synced;
}

} // namespace dos
