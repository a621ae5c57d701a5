// The speeds a tty is set to, by their termios codes.
#pragma once

#include <cstdint>
#include <termios.h>

namespace pc::host {

struct TtySpeed {
    uint32_t baud;
    speed_t code;
};
inline constexpr TtySpeed ttySpeeds[] = {
    {50, B50},       {75, B75},        {110, B110},   {134, B134},     {150, B150},
    {200, B200},     {300, B300},      {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},    {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}};

// The tty's speed nearest to the UART's.
inline speed_t speedFor(uint32_t baud) {
    const TtySpeed* best = &ttySpeeds[0];
    for (const TtySpeed& s : ttySpeeds) {
        const auto distance = [baud](uint32_t b) { return b > baud ? b - baud : baud - b; };
        if (distance(s.baud) < distance(best->baud)) {
            best = &s;
        }
    }
    return best->code;
}

// The bits a second of a tty's speed code; 0 for one not listed.
inline uint32_t baudOf(speed_t code) {
    for (const TtySpeed& s : ttySpeeds) {
        if (s.code == code) {
            return s.baud;
        }
    }
    return 0;
}

} // namespace pc::host
