// The Kenwood computer-control text: a two-letter command word, its parameters and ";". The
// sender's line link appends the ";". Frequencies go out in hertz as 11 digits.
#pragma once

#include <cstdint>

namespace kenwood {

inline constexpr uint8_t terminator = ';';

// The family's line: 8 data bits, no parity, 2 stop bits. The Kenwood and TS-790 drivers run
// it at a fixed speed and collect replies as ";"-terminated lines in a buffer of lineCapacity,
// which a reply must fill within replyTimeoutSeconds.
inline constexpr uint16_t dataBits = 8;
inline constexpr uint16_t noParity = 0;
inline constexpr uint16_t stopBits = 2;
inline constexpr uint32_t lineBaud = 4800;
inline constexpr uint16_t replyTimeoutSeconds = 2;
inline constexpr uint16_t lineCapacity = 40;
// Characters of the status record ("IF" reply), counted from 0 at the "I".
inline constexpr uint16_t statusFrequency = 2;
inline constexpr uint16_t statusTransmitting = 28;
inline constexpr uint16_t statusModeDigit = 29;

// Room for the longest command built here, with its NUL.
inline constexpr uint16_t frequencyCommandSize = 14;
inline constexpr uint16_t modeCommandLength = 3;

// `word` ("FA", "FB") and the frequency's 11 digits, NUL-terminated, into `out`.
void buildFrequencyCommand(char* out, const char* word, uint32_t hz);
// "MD" and the mode's digit (3 characters, NUL-terminated); false for a code without one.
bool buildModeCommand(char* out, uint16_t mode);
// The same for a radio whose mode digit of code n is character n of `digits`.
bool buildModeCommand(char* out, uint16_t mode, const char* digits);
// The mode code of a status record's mode digit; false for a character other than "0" to "9".
bool statusModeCode(uint8_t digit, uint16_t& mode);

enum class ReplyKind { Frequency, Status, Other };
// Told apart by the sum of the first two characters, as signed bytes; a line too short to hold
// a command word and its terminator is neither.
ReplyKind classify(const uint8_t* line, uint16_t length);
// The hertz of a frequency reply "FA" + digits + ";". False when the field holds anything but
// decimal digits (after leading blanks and tabs), holds none, or does not fit a 32-bit long:
// such a reply is corrupt.
bool replyFrequency(const uint8_t* line, uint16_t length, int32_t& hz);
// The number in the `count` characters at `field`; false when there are none, when one is not a
// decimal digit, or when the number does not fit a 32-bit long.
bool decimalField(const uint8_t* field, uint16_t count, int32_t& value);

} // namespace kenwood
