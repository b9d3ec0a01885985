// DiskFile: the one object through which the program reads and writes files (its own
// executable, archive volumes, every extracted file). Read, seek and close failures are
// fatal, a failed write asks whether to retry, and every file still open when a fatal
// error ends the process is closed - and removed when this run created it.
#pragma once
#include <cstdint>

#include "platform/paths.h"
#include "platform/time_record.h"

// Non-zero on Windows NT (its major version). Wide names are used for a system call only
// when this is non-zero and the wide name is non-empty. POSIX answers as a current NT.
uint32_t NtMajorVersion();

// Opaque system handle: a Windows HANDLE or a POSIX descriptor, widened to intptr_t.
using FileHandle = intptr_t;
constexpr FileHandle kInvalidFileHandle = -1;

enum SeekOrigin : int { FromStart = 0, FromCurrent = 1, FromEnd = 2 };

class DiskFile {
 public:
  DiskFile();
  // Closes an open handle; a file created here (and still allowed to be deleted) is
  // removed, since an output abandoned half-way must not stay behind.
  virtual ~DiskFile();
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  // Either name may be null. False leaves Handle and the names as they were.
  bool OpenExisting(const char* name, const char16_t* nameW, bool forUpdate = false,
                    bool shareWrite = false);
  bool OpenOrReport(const char* name, const char16_t* nameW);  // logs "Cannot open %s"
  bool CreateNew(const char* name, const char16_t* nameW);     // creates or truncates
  bool CreateOrReport(const char* name, const char16_t* nameW);  // exit code 9 + log
  bool CloseFile();
  bool CloseAndRemove();  // false at once while AllowDelete is clear

  void WriteBlock(const void* data, uint32_t size);
  int32_t ReadBlock(void* buffer, uint32_t size);  // count, 0 at end; -1 only when quiet
  int32_t ReadRaw(void* buffer, uint32_t size);
  bool SeekTo(int64_t offset, SeekOrigin origin);
  bool SeekQuiet(int64_t offset, SeekOrigin origin);
  int64_t Position();
  int64_t Length();
  void Preallocate(int64_t size);
  bool TruncateHere();
  // Null or unset (Year 0) times are left alone.
  void SetTimes(const TimeRecord* modified, const TimeRecord* created, const TimeRecord* accessed);
  bool SetAttributesByName(uint32_t attributes);
  bool IsCharOrPipe();
  uint8_t ReadOneByte();

  // Closes every registered file and removes the unfinished outputs of this run.
  static bool CloseAllFiles();

  FileHandle Handle = kInvalidFileHandle;
  bool CreatedHere = false;
  bool AllowDelete = true;
  bool ReportErrors = true;
  bool ShareWrite = false;
  char Name[MAX_NAME_UNITS];
  char16_t NameW[MAX_NAME_UNITS];
  uint32_t CloseCount = 0;

 private:
  void StoreNames(const char* name, const char16_t* nameW);
  void Register();
  void Unregister();
};

// Slots of the process-wide open-file table; files beyond it stay unregistered.
constexpr int kOpenFilesSlots = 256;
extern DiskFile* OpenFilesTable[kOpenFilesSlots];

// Puts a file's position back when it goes out of scope, unless the file was closed
// (and perhaps reopened as another volume) in between.
class SavedFilePos {
 public:
  explicit SavedFilePos(DiskFile& file);
  ~SavedFilePos();
  SavedFilePos(const SavedFilePos&) = delete;
  SavedFilePos& operator=(const SavedFilePos&) = delete;

  DiskFile* File;
  int64_t Pos;
  uint32_t CloseCount;
};
