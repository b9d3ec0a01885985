// Name-based file-system operations (folders, attributes, removal, folder times, full
// path names) and the directory scan. Each takes a narrow and an optional wide name and
// picks the system call by the wide-or-narrow rule of DiskFile. Nothing here reports.
#pragma once
#include <cstdint>

#include "platform/paths.h"
#include "platform/time_record.h"

constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrNormal = 0x80;
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFF;

bool MakeDirectory(const char* name, const char16_t* nameW, uint32_t attributes);
// Makes every folder along the path (backslash-separated); with skipLastName the last
// component is a file name and is not made.
void CreateParentPath(const char* name, const char16_t* nameW, bool skipLastName);
void SetDirectoryTimes(const char* name, const TimeRecord* modified, const TimeRecord* created,
                       const TimeRecord* accessed);
bool PathExists(const char* name, const char16_t* nameW);
uint32_t GetAttributes(const char* name, const char16_t* nameW);  // kInvalidAttributes if absent
bool SetAttributes(const char* name, const char16_t* nameW, uint32_t attributes);
bool ClearAttributes(const char* name, const char16_t* nameW);
bool IsDirectoryAttr(uint32_t attributes);
bool RemoveFile(const char* name, const char16_t* nameW);
// dest holds MAX_NAME_UNITS bytes and may be src; src is kept when the call fails. The
// result is backslash-separated on every platform, like the paths the program builds.
void FullPathName(const char* src, char* dest);

struct FoundEntry {
  char Name[MAX_NAME_UNITS];        // the mask's directory part + the entry's name
  char16_t NameW[MAX_NAME_UNITS];   // empty when the whole path is printable ASCII
  uint64_t Size = 0;
  uint32_t Attributes = 0;
  bool IsDirectory = false;
  TimeRecord ModTime;
  TimeRecord CreateTime;
  TimeRecord AccessTime;
  char ShortName[MAX_NAME_UNITS];   // the 8.3 alternate name, empty when none
  uint64_t RawCreateTime = 0;       // UTC file times exactly as the system gave them
  uint64_t RawAccessTime = 0;
  uint64_t RawWriteTime = 0;
};

constexpr intptr_t kInvalidFind = -1;

// Lists the entries matching one mask (a folder part and a name part with * and ?),
// without "." and "..".
class DirScan {
 public:
  DirScan();
  ~DirScan();
  DirScan(const DirScan&) = delete;
  DirScan& operator=(const DirScan&) = delete;

  void UseMask(const char* mask);
  bool NextEntry(FoundEntry& entry);

  char Mask[MAX_NAME_UNITS];
  char16_t MaskW[MAX_NAME_UNITS];
  bool FirstCall = true;
  intptr_t FindHandle;  // backend search state, kInvalidFind when none is open
};

// One exact name (no wildcards), "." and ".." included.
bool FindSingle(const char* name, const char16_t* nameW, FoundEntry& entry);
