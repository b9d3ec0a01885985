// The few process services the shell needs: ending the process, a millisecond tick,
// the system's last-error value, the environment, the module's own path and resources,
// and the process command line as one narrow string.
#pragma once
#include <cstddef>
#include <cstdint>

[[noreturn]] void EndProcess(int32_t exitCode);
uint32_t TickCountMs();
uint32_t GetSystemError();
void SetSystemError(uint32_t error);
bool SetEnvironmentValue(const char* name, const char* value);
// Full path of the running executable, terminated and cut to `size` bytes; false on failure.
bool GetModuleFilePath(char* dest, size_t size);
// Whether the running module carries a dialog template of this name (never on POSIX).
bool ModuleHasDialog(const char* name);
// The whole command line as the system gives it (ANSI); never null.
const char* ProcessCommandLine();
