// The Kenwood computer-control text: a two-letter command word, its parameters and ";". The
// sender's line link appends the ";". Frequencies go out in hertz as 11 digits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kenwood {

inline constexpr uint8_t terminator = ';';

// The family's line: 8 data bits, no parity, 2 stop bits. The Kenwood and TS-790 drivers run
// it at a fixed speed and collect replies as ";"-terminated lines in a buffer of lineCapacity,
// which a reply must fill within replyTimeoutSeconds; the TS-2000 counts its replies into a
// buffer as large.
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

// Command words, and the whole commands the drivers send, without their ";".
inline constexpr char blank[] = " "; // any radio answers it, if only with "?;"
// With 11 digits it sets the VFO's frequency; alone it asks for it.
inline constexpr char vfoA[] = "FA";
inline constexpr char vfoB[] = "FB";
inline constexpr char modeWord[] = "MD";
inline constexpr char status[] = "IF";
inline constexpr char stepUp[] = "UP";
inline constexpr char stepDown[] = "DN";
inline constexpr char receiveOnA[] = "FR0";
inline constexpr char receiveOnB[] = "FR1";
inline constexpr char transmitOnA[] = "FT0";
inline constexpr char transmitOnB[] = "FT1";
inline constexpr char fineStepOff[] = "FS0";
inline constexpr char ritOff[] = "RT0";
inline constexpr char xitOff[] = "XT0";
// Two-band radios: which band is under control, which of its VFOs it works, its dial step, and
// the lock of the front panel.
inline constexpr char controlMainBand[] = "DC0";
inline constexpr char controlSubBand[] = "DC1";
inline constexpr char workVfoA[] = "FN0";
inline constexpr char workVfoB[] = "FN1";
inline constexpr char finestStep[] = "ST0";
inline constexpr char panelLocked[] = "LK1";
inline constexpr char panelUnlocked[] = "LK0";
// Satellite mode and its flags: off, on, on with the panel given to the transmit VFO; and the
// two locks (frequency, other controls) that keep the operator off it meanwhile.
inline constexpr char satelliteOff[] = "SA0000000";
inline constexpr char satelliteOn[] = "SA1010000";
inline constexpr char satelliteTransmitPanel[] = "SA1011000";
inline constexpr char bothLocked[] = "LK21";
inline constexpr char bothUnlocked[] = "LK00";

// Commands that go out as one text: each after the one before and a ";". The result holds them
// all with a NUL; a word's array counts its own NUL, so their sizes add up to the same room.
template <std::size_t... size>
constexpr std::array<char, (size + ...)> joinCommands(const char (&... words)[size]) {
    std::array<char, (size + ...)> text{};
    std::size_t at = 0;
    const auto append = [&text, &at](const char* word, std::size_t wordSize) {
        if (at != 0) {
            text[at++] = static_cast<char>(terminator);
        }
        for (std::size_t i = 0; i + 1 < wordSize; ++i) {
            text[at++] = word[i];
        }
    };
    (append(words, size), ...);
    text[at] = '\0';
    return text;
}

// "MD" and the mode's digit.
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
