// orbitdrv as a foreground command.
//
//   orbitdrv select SATELLITE   FBh with the satellite's name at DS:DX; prints what came back
//   orbitdrv switch VALUE       FEh with the tuning switch (decimal) in AL; the same
//   orbitdrv predict ...        look angles and range rate of a satellite, one line per step
//   orbitdrv passes ...         the satellite's coming passes
//   orbitdrv track ...          one pass tracked, feeding the resident tuner
#pragma once

#include "orbit/Tracker.h"

// Every command word but "resident", which main handles. `now` is the time of day (UTC seconds)
// that the orbit commands start from unless told otherwise. The program's exit code.
int runOrbitCommand(int argc, const char* const* argv, double now,
                    orbit::StopRequested stopRequested);
