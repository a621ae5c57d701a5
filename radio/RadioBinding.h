// The tuner's hold on one radio function (rx, rx2 or tx): the radio and the offsets of the
// converters in front of it.
#pragma once

#include "config/ModeConfig.h"
#include "radio/Radio.h"
#include "resident/ResidentObject.h"

struct RadioBinding : ResidentObject {
    Radio* radio;          // owned
    double receiveOffset;  // Hz
    double transmitOffset; // Hz

    // Takes ownership of `radio`; both offsets are copied whatever the function.
    RadioBinding(Radio* radio, const RadioConfig& config);
    // The radio goes first: its destructor may still talk to it.
    ~RadioBinding();
    RadioBinding(const RadioBinding&) = delete;
    RadioBinding& operator=(const RadioBinding&) = delete;
};
