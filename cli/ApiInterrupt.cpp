/*
 * Reads the setting on each call and keeps no copy here.
 */
#include "cli/ApiInterrupt.h"

#include "config/ResidentInterface.h"

uint16_t apiInterruptNumber() {
    return hexadecimalVariable("QVRAD", defaultApiInterrupt);
}
