// Process services on Windows.
#include <windows.h>

#include "platform/process.h"
#include "platform/strings.h"

void EndProcess(int32_t exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

uint32_t TickCountMs() { return GetTickCount(); }

uint32_t GetSystemError() { return GetLastError(); }

void SetSystemError(uint32_t error) { SetLastError(error); }

bool SetEnvironmentValue(const char* name, const char* value) { return SetEnvironmentVariableA(name, value) != 0; }

bool GetModuleFilePath(char* dest, size_t size) {
  if (size == 0) return false;
  DWORD length = GetModuleFileNameA(nullptr, dest, static_cast<DWORD>(size));
  // A full buffer means the path was cut; keep it terminated either way.
  dest[size - 1] = 0;
  return length > 0 && length < size;
}

const char* ProcessCommandLine() {
  const char* line = GetCommandLineA();
  return line != nullptr ? line : "";
}

bool ModuleHasDialog(const char* name) { return FindResourceA(nullptr, name, MAKEINTRESOURCEA(5)) != nullptr; }  // 5: dialog templates
