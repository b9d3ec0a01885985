// DiskFile's system calls on Win32 handles, with the wide-or-narrow rule.
#include <windows.h>

#include "platform/backend.h"
#include "platform/win32/wide_or_narrow.h"

// 0 on non-NT platforms or when the query fails, so a nonzero result means NT.
uint32_t SysNtMajorVersion() {
  OSVERSIONINFOA version;
  version.dwOSVersionInfoSize = sizeof version;  // 148 bytes
  if (!GetVersionExA(&version)) return 0;
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT ? version.dwMajorVersion : 0;
}

FileHandle SysOpenFile(const char* name, const char16_t* nameW, OpenMode mode, bool shareWrite) {
  DWORD access = GENERIC_READ;
  DWORD share = FILE_SHARE_READ;
  DWORD disposition = OPEN_EXISTING;
  DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN;
  // Update keeps the existing file and adds write access; CreateAlways creates or replaces it and
  // drops the sequential-scan hint.
  if (mode == OpenMode::Update) access |= GENERIC_WRITE;
  if (mode == OpenMode::CreateAlways) {
    access |= GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
    flags = 0;
  }
  if (shareWrite) share |= FILE_SHARE_WRITE;
  HANDLE handle;
  if (UseWideName(nameW)) {
    handle = CreateFileW(AsWide(nameW), access, share, nullptr, disposition, flags, nullptr);
  } else if (name != nullptr) {
    handle = CreateFileA(name, access, share, nullptr, disposition, flags, nullptr);
  } else {
    // With no usable name the call fails as a system call would, leaving an error code for
    // GetSystemError.
    SetLastError(ERROR_INVALID_NAME);
    handle = INVALID_HANDLE_VALUE;
  }
  return reinterpret_cast<FileHandle>(handle);
}

bool SysCloseFile(FileHandle handle) { return CloseHandle(AsHandle(handle)) != 0; }

bool SysWriteFile(FileHandle handle, const void* data, uint32_t size, uint32_t* written) {
  DWORD done = 0;
  // written is stored even on a short write; success needs every byte written.
  BOOL ok = WriteFile(AsHandle(handle), data, size, &done, nullptr);
  *written = done;
  return ok && done == size;
}

int32_t SysReadFile(FileHandle handle, void* buffer, uint32_t size) {
  // The count is returned as a signed 32-bit value.
  if (size > 0x7FFFFFFF) size = 0x7FFFFFFF;
  DWORD done = 0;
  // -1 on failure, 0 at the end of the file.
  if (!ReadFile(AsHandle(handle), buffer, size, &done, nullptr)) return -1;
  return static_cast<int32_t>(done);
}

bool SysSeek(FileHandle handle, int64_t offset, SeekOrigin origin) {
  // The 64-bit offset is split into the two halves the call takes; origin's value is passed
  // unchanged as the move method.
  LONG high = static_cast<LONG>(offset >> 32);
  // A stale error would make a legitimate low part of 0xFFFFFFFF look like a failure.
  SetLastError(NO_ERROR);
  DWORD low = SetFilePointer(AsHandle(handle), static_cast<LONG>(offset & 0xFFFFFFFF), &high, static_cast<DWORD>(origin));
  return !(low == 0xFFFFFFFF && GetLastError() != NO_ERROR);
}

bool SysPosition(FileHandle handle, int64_t* position) {
  LONG high = 0;
  SetLastError(NO_ERROR);
  // Moving by 0 from the current position reports it without changing it.
  DWORD low = SetFilePointer(AsHandle(handle), 0, &high, FILE_CURRENT);
  if (low == 0xFFFFFFFF && GetLastError() != NO_ERROR) return false;
  *position = (static_cast<int64_t>(high) << 32) | low;
  return true;
}

bool SysTruncateHere(FileHandle handle) { return SetEndOfFile(AsHandle(handle)) != 0; }

// A null pointer leaves that time unchanged; the slots follow SetFileTime's created, accessed,
// written order.
void SysSetFileTimes(FileHandle handle, const uint64_t* created, const uint64_t* accessed, const uint64_t* modified) {
  FILETIME times[3];
  const uint64_t* values[3] = {created, accessed, modified};
  const FILETIME* used[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; i++) {
    if (values[i] == nullptr) continue;
    times[i] = ToSystemFileTime(*values[i]);
    used[i] = &times[i];
  }
  SetFileTime(AsHandle(handle), used[0], used[1], used[2]);
}

// Consoles, other character devices and pipes, as opposed to disk files.
bool SysIsCharOrPipe(FileHandle handle) {
  DWORD type = GetFileType(AsHandle(handle));
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}
