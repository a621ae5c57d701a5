#include "cli/ApiInterrupt.h"

#include "config/ConfigText.h"
#include "pc/Dos.h"

uint16_t apiInterruptNumber() {
    const char* value = dos::environment("QVRAD");
    return value ? config::hexadecimalWord(value) : defaultApiInterrupt;
}
