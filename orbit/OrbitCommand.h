// orbitdrv as a foreground command: calls the orbit interrupt as a tracking program would and
// prints what the call returned.
//
//   orbitdrv select SATELLITE   FBh with the satellite's name at DS:DX
//   orbitdrv switch VALUE       FEh with the tuning switch (decimal) in AL
#pragma once

// Every command word but "resident", which main handles.
void runOrbitCommand(int argc, const char* const* argv);
