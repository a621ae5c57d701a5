// orbitdrv predict and passes: tables of the satellite's look angles, and of its coming passes.
#pragma once

#include "orbit/OrbitOptions.h"

namespace orbit {

// Each prints its table on standard output; 0, or 1 after a message on standard error.
int predict(const OrbitOptions& options);
int passes(const OrbitOptions& options);

} // namespace orbit
