// The driver a fuzz target's resident tick polls, as the tuner polls it: set for each input once
// its driver is made and cleared before the next, so that every input starts with none.
#pragma once

#include "radio/Radio.h"
#include "resident/Runtime.h"

struct Polling {
    Radio* radio = nullptr;
    int perTick = 1; // a transceiver is bound as receiver and transmitter: two polls a tick

    static Polling& current() {
        static Polling state;
        return state;
    }
    // The tick's count and polls; the driver polled, or null while there is none.
    static Radio* tick() {
        ++resident::tickCount;
        Radio* const polled = current().radio;
        for (int i = 0; polled && i < current().perTick; ++i) {
            polled->poll();
        }
        return polled;
    }
};
