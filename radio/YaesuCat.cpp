/*
 * Turns dial frequencies into packed BCD fields and back. Both writers share one digit loop and
 * differ in whether the count is clamped first; the reader undoes only most-significant-first
 * fields. No state is kept between calls.
 */
#include "radio/YaesuCat.h"

#include "radio/Hertz.h"

namespace yaesu {

namespace {

constexpr uint32_t topDigitDivisor = 10000000; // 100 MHz in 10 Hz units

// Two digits a byte, high nibble first; whatever is past the top digit stays in the first nibble.
void putDigits(uint8_t* field, uint32_t rest, ByteOrder order) {
    // 1407400 units (14.074 MHz) give 01 40 74 00, or 00 74 40 01 least significant first. The
    // divisor reaches zero after the eighth digit, so a fifth byte would divide by zero.
    uint32_t divisor = topDigitDivisor;
    for (uint16_t i = 0; i < frequencyBytes; ++i) {
        const uint32_t high = rest / divisor;
        rest -= high * divisor;
        divisor /= 10;
        const uint32_t low = rest / divisor;
        rest -= low * divisor;
        divisor /= 10;
        const uint16_t at = order == ByteOrder::mostSignificantFirst ? i : frequencyBytes - 1 - i;
        field[at] = static_cast<uint8_t>(high << 4 | low);
    }
}

} // namespace

int32_t round10(double hz) {
    return nearestSteps(wholeHertz(hz), 10);
}

int32_t round100(double hz) {
    return nearestSteps(wholeHertz(hz), 100);
}

void putFrequency(uint8_t* field, int32_t tenHz, ByteOrder order) {
    // Clamped while still signed: a negative count cast first would turn into a huge one.
    const int32_t held = tenHz < 0 ? 0 : (tenHz > largestField ? largestField : tenHz);
    putDigits(field, static_cast<uint32_t>(held), order);
}

void putWideFrequency(uint8_t* field, uint32_t tenHz) {
    putDigits(field, tenHz, ByteOrder::mostSignificantFirst);
}

bool readFrequency(const uint8_t* field, int32_t& tenHz) {
    int32_t value = 0;
    for (uint16_t i = 0; i < frequencyBytes; ++i) {
        const uint8_t high = field[i] >> 4;
        const uint8_t low = field[i] & 0x0F;
        if (high > 9 || low > 9) {
            return false;
        }
        value = value * 100 + high * 10 + low;
    }
    // Stored only once every digit has passed, so a corrupt field leaves the caller's value alone.
    tenHz = value;
    return true;
}

bool commandModeByte(const ModeBytes& table, uint16_t mode, uint8_t& byte) {
    if (mode >= modeCodes) {
        return false;
    }
    byte = table[mode];
    return true;
}

} // namespace yaesu
