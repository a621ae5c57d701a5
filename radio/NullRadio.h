// The radio of a function the mode leaves without one: always ready, ignores every command.
#pragma once

#include "radio/Radio.h"
#include "resident/Runtime.h"

class NullRadio final : public Radio {
public:
    uint32_t quietTicks(uint16_t) const override { return resident::quietForever; }
};
