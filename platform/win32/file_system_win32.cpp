// Name-based file-system calls on Windows, with the wide-or-narrow rule.
#include <windows.h>

#include "platform/backend.h"
#include "platform/win32/wide_or_narrow.h"

// When UseWideName accepts nameW the wide call runs; otherwise a null narrow name fails without
// any system call.
bool SysMakeDirectory(const char* name, const char16_t* nameW) {
  if (UseWideName(nameW)) return CreateDirectoryW(AsWide(nameW), nullptr) != 0;
  return name != nullptr && CreateDirectoryA(name, nullptr) != 0;
}

uint32_t SysGetAttributes(const char* name, const char16_t* nameW) {
  if (UseWideName(nameW)) return GetFileAttributesW(AsWide(nameW));
  return name != nullptr ? GetFileAttributesA(name) : INVALID_FILE_ATTRIBUTES;
}

bool SysSetAttributes(const char* name, const char16_t* nameW, uint32_t attributes) {
  if (UseWideName(nameW)) return SetFileAttributesW(AsWide(nameW), attributes) != 0;
  return name != nullptr && SetFileAttributesA(name, attributes) != 0;
}

bool SysRemoveFile(const char* name, const char16_t* nameW) {
  if (UseWideName(nameW)) return DeleteFileW(AsWide(nameW)) != 0;
  return name != nullptr && DeleteFileA(name) != 0;
}

// GetFullPathNameA returns the length without the terminator when the path fits and the needed
// size with it when not, so length < size means complete; e.g. size 10 and a 12-character path
// return 13.
bool SysFullPathName(const char* src, char* dest, uint32_t size) {
  char* filePart = nullptr;
  DWORD length = GetFullPathNameA(src, size, dest, &filePart);
  return length > 0 && length < size;
}

void SysSetDirectoryTimes(const char* name, const uint64_t* created, const uint64_t* accessed,
                          const uint64_t* modified) {
  // Backup semantics let a folder be opened as a handle; if it cannot be opened its times stay as
  // they are.
  HANDLE folder = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return;
  SysSetFileTimes(reinterpret_cast<FileHandle>(folder), created, accessed, modified);
  CloseHandle(folder);
}
