// The wide-or-narrow rule of every name-based call on Windows, and the char16_t <->
// wchar_t view of UTF-16 names (the same 16-bit units on this platform).
#pragma once
#include <windows.h>

#include "platform/disk_file.h"

inline bool UseWideName(const char16_t* nameW) { return NtMajorVersion() != 0 && nameW != nullptr && nameW[0] != 0; }

inline const wchar_t* AsWide(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }
inline wchar_t* AsWide(char16_t* s) { return reinterpret_cast<wchar_t*>(s); }

inline HANDLE AsHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

inline FILETIME ToSystemFileTime(uint64_t value) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(value);
  t.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return t;
}

inline uint64_t FromSystemFileTime(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}
