// What the two backends (win32/, posix/) provide to the portable half of the platform
// layer. Only platform/ includes this. Names passed here follow the wide-or-narrow rule
// inside the backend: the wide name when NtMajorVersion() != 0 and it is non-empty.
#pragma once
#include <cstdint>

#include "platform/disk_file.h"
#include "platform/file_system.h"

enum class OpenMode { Read, Update, CreateAlways };

FileHandle SysOpenFile(const char* name, const char16_t* nameW, OpenMode mode, bool shareWrite);
bool SysCloseFile(FileHandle handle);
// One write call; *written gets the bytes written even when the call fails part-way.
bool SysWriteFile(FileHandle handle, const void* data, uint32_t size, uint32_t* written);
int32_t SysReadFile(FileHandle handle, void* buffer, uint32_t size);  // -1 on failure
bool SysSeek(FileHandle handle, int64_t offset, SeekOrigin origin);
bool SysPosition(FileHandle handle, int64_t* position);
bool SysTruncateHere(FileHandle handle);
// Null pointers leave that time alone. Values are UTC file times.
void SysSetFileTimes(FileHandle handle, const uint64_t* created, const uint64_t* accessed,
                     const uint64_t* modified);
bool SysIsCharOrPipe(FileHandle handle);
uint32_t SysNtMajorVersion();

bool SysMakeDirectory(const char* name, const char16_t* nameW);
uint32_t SysGetAttributes(const char* name, const char16_t* nameW);
bool SysSetAttributes(const char* name, const char16_t* nameW, uint32_t attributes);
bool SysRemoveFile(const char* name, const char16_t* nameW);
bool SysFullPathName(const char* src, char* dest, uint32_t size);
// Opens a folder by its narrow name, sets the given times and closes it again.
void SysSetDirectoryTimes(const char* name, const uint64_t* created, const uint64_t* accessed,
                          const uint64_t* modified);

// The find step: starts a search when handle is kInvalidFind, else continues it. Fills
// the entry's names (the mask's folder part + the found name), size, attributes, short
// name and raw times; returns the handle, kInvalidFind when nothing more was found (the
// old handle is then left for SysFindClose).
intptr_t SysFindStep(intptr_t handle, const char* mask, const char16_t* maskW, FoundEntry& entry);
void SysFindClose(intptr_t handle);

// Local <-> UTC file times by the system's current bias.
uint64_t SysUtcToLocal(uint64_t utc);
uint64_t SysLocalToUtc(uint64_t local);
