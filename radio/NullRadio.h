// The radio of a function the mode leaves without one: always ready, ignores every command.
#pragma once

#include "radio/Radio.h"

class NullRadio final : public Radio {};
