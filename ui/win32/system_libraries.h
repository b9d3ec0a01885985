// Loading of system DLLs from the system directory only. Installers run from download
// folders, where a planted DLL of a system name would otherwise be picked up.
#pragma once
#include "ui/win32/windows_api.h"

// Restricts later run-time DLL loads of the process to the system directory, where the
// system supports it.
void RestrictDllSearchToSystem();
// Loads a DLL by its file name from the system directory; null when it is not there.
HMODULE LoadSystemLibrary(const wchar_t* name);
