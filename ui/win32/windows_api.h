// <windows.h> for the module's dialogs. Its OemToAnsi and AnsiToOem macros would rename
// the platform layer's functions of the same names, so they are dropped here.
#pragma once
#include <windows.h>
#undef OemToAnsi
#undef AnsiToOem
