// DOS services (INT 21h) as the programs use them. Every call works on behalf of the current
// caller (pc::CallerContext): the program itself, or the caller of an interrupt call it is
// serving. Names resolve in that caller's current directory, console output goes to its
// console and handles 1 and 2 to its standard output and error.
#pragma once

#include <cstdint>

namespace dos {

// Carry flag and AX as DOS returns them: on failure `value` is the DOS error code.
struct Result {
    bool ok;
    uint16_t value;
};

// Standard handles every program starts with.
inline constexpr uint16_t stdinHandle = 0;
inline constexpr uint16_t stdoutHandle = 1;
inline constexpr uint16_t stderrHandle = 2;

// Access modes of the open service.
inline constexpr uint8_t readOnly = 0;
inline constexpr uint8_t writeOnly = 1;

// DOS error codes the services return.
inline constexpr uint16_t errorFileNotFound = 2;
inline constexpr uint16_t errorPathNotFound = 3;
inline constexpr uint16_t errorTooManyOpenFiles = 4;
inline constexpr uint16_t errorAccessDenied = 5;
inline constexpr uint16_t errorInvalidHandle = 6;
inline constexpr uint16_t errorWriteFault = 29;
inline constexpr uint16_t errorReadFault = 30;
inline constexpr uint16_t errorLockViolation = 33;

// The operating system's text for an error code, as a program prints it after a failure.
const char* errorText(uint16_t code);

// Files (3Dh, 3Eh, 3Fh, 40h, 41h, 56h, 5Ah, 5Ch, 68h). A plain name resolves in the current
// directory. Reads may be buffered by the service layer; writes are not.
Result open(const char* name, uint8_t accessMode);                 // 3Dh: regular files only
Result close(uint16_t handle);                                     // 3Eh
Result read(uint16_t handle, void* buffer, uint16_t count);        // 3Fh: value = bytes read
Result write(uint16_t handle, const void* buffer, uint16_t count); // 40h: value = bytes written
Result remove(const char* name);                                   // 41h
// 56h. On the host an existing target is replaced in one atomic step, so that a file rewritten
// through a temporary is never missing.
Result rename(const char* from, const char* to);
Result commit(uint16_t handle); // 68h: flush the file's data to the disk

// 5Ah: a new file for writing under a name no other file has, `prefix` and a unique ending,
// which is written to `name`. Never opens an existing file, nor anything through a link.
inline constexpr uint16_t temporaryNameSize = 32;
Result createTemporary(const char* prefix, char (&name)[temporaryNameSize]);

// 5Ch over the whole file: an exclusive lock on the regular file `name` (made empty when it is
// missing), held until the handle is closed. Another holder is waited for a few seconds, then the
// lock fails with errorLockViolation. The handle is for the lock only.
Result lock(const char* name);

// 06h direct console output of the character in DL. DL = FFh is the read-a-key request, so that
// byte cannot be written this way and nothing is output.
void directConsoleOutput(uint8_t dl);

// 06h with DL = FFh, direct console input: the key typed at the console, without echo and
// without waiting; -1 when none is waiting. Ctrl-C comes as 03h, like any key. While a program
// reads keys this way its terminal gives them as typed; it is set back when the program ends.
int directConsoleInput();
// Whether the console has a keyboard to read that way (on the host: standard input is a terminal).
bool consoleHasKeys();

// The program's environment: the value of a variable, or null when it is not set.
const char* environment(const char* name);

// 4Ch: runs the registered exit actions, then ends the program with the code.
[[noreturn]] void exit(uint8_t code);

// Registers an action for the program's normal exit processing; actions run in reverse order of
// registration.
void atExit(void (*action)());
// The normal exit processing without terminating (what a resident program runs before 31h).
void runExitActions();

} // namespace dos
