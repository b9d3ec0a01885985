// DiskFile's portable half: the open-file table, name bookkeeping, the fatal-error and
// write-retry rules, and the scoped position restore. The system calls themselves are the
// backend's (platform/backend.h).
#include "platform/disk_file.h"

#include "platform/backend.h"
#include "platform/file_system.h"
#include "platform/strings.h"
#include "shell/error_state.h"

// Register puts each successfully opened or created DiskFile in the first null slot, and
// CloseAllFiles walks the table at fatal exit. When all slots are taken, the file simply stays
// unregistered.
DiskFile* OpenFilesTable[kOpenFilesSlots];

namespace {

// Non-zero while CloseAllFiles runs: a failed close then keeps its slot.
int32_t ClosingAll;

// Asking a failed character device or pipe again with this much succeeds where a large
// request does not.
constexpr uint32_t kDeviceRetrySize = 20000;

}  // namespace

// The backend is asked once and the answer is cached, so the wide-or-narrow choice stays the same
// for the whole run.
uint32_t NtMajorVersion() {
  static bool asked;
  static uint32_t major;
  if (!asked) {
    asked = true;
    major = SysNtMajorVersion();
  }
  return major;
}

DiskFile::DiskFile() {
  Name[0] = 0;
  NameW[0] = 0;
}

// A file created by this object goes through CloseAndRemove, so clearing AllowDelete is how a
// finished output is kept on disk.
DiskFile::~DiskFile() {
  if (Handle == kInvalidFileHandle) return;
  if (CreatedHere)
    CloseAndRemove();
  else
    CloseFile();
}

// Name is filled whenever either name was given. When only the wide name came, it is converted
// from that, because reports and RemoveFile need the narrow form.
void DiskFile::StoreNames(const char* name, const char16_t* nameW) {
  if (nameW != nullptr)
    WStrCopyBounded(NameW, nameW, MAX_NAME_UNITS);
  else
    NameW[0] = 0;
  if (name != nullptr)
    StrCopyBounded(Name, name, MAX_NAME_UNITS);
  else if (nameW != nullptr)
    WideToAnsi(nameW, Name, MAX_NAME_UNITS);
  else
    Name[0] = 0;
}

// The fatal-exit cleanup is installed again on every registration, before a free slot is searched
// for.
void DiskFile::Register() {
  SetFatalExitCleanup(&DiskFile::CloseAllFiles);
  for (DiskFile*& slot : OpenFilesTable) {
    if (slot == nullptr) {
      slot = this;
      return;
    }
  }
}

void DiskFile::Unregister() {
  for (DiskFile*& slot : OpenFilesTable) {
    if (slot == this) {
      slot = nullptr;
      return;
    }
  }
}

// The member ShareWrite is ORed with the argument, so a file marked shareable opens that way from
// any caller. The names are stored only after the open succeeds.
bool DiskFile::OpenExisting(const char* name, const char16_t* nameW, bool forUpdate, bool shareWrite) {
  FileHandle opened =
      SysOpenFile(name, nameW, forUpdate ? OpenMode::Update : OpenMode::Read, shareWrite || ShareWrite);
  // This is cleared before the result is checked, so even a failed open marks the object as not
  // created here.
  CreatedHere = false;
  if (opened == kInvalidFileHandle) return false;
  Handle = opened;
  StoreNames(name, nameW);
  Register();
  return true;
}

bool DiskFile::OpenOrReport(const char* name, const char16_t* nameW) {
  if (OpenExisting(name, nameW)) return true;
  // Reports need a narrow name even when the caller gave only a wide one.
  char narrow[MAX_NAME_UNITS];
  // With both names null, the report gets an empty name.
  if (name == nullptr && nameW != nullptr) WideToAnsi(nameW, narrow, sizeof narrow);
  ReportOpenError(name != nullptr ? name : (nameW != nullptr ? narrow : ""));
  return false;
}

// Unlike OpenExisting, the names and CreatedHere are set before the check, so CreateOrReport can
// report Name after a failure.
bool DiskFile::CreateNew(const char* name, const char16_t* nameW) {
  Handle = SysOpenFile(name, nameW, OpenMode::CreateAlways, false);
  CreatedHere = true;
  StoreNames(name, nameW);
  if (Handle == kInvalidFileHandle) return false;
  Register();
  return true;
}

bool DiskFile::CreateOrReport(const char* name, const char16_t* nameW) {
  if (CreateNew(name, nameW)) return true;
  SetExitCode(Exit::CreateFailed);
  ReportCreateError(Name);
  return false;
}

// Handle becomes invalid even when the close fails. CloseCount is bumped on every call, even with
// no handle, and this is what makes every earlier SavedFilePos skip its restore.
bool DiskFile::CloseFile() {
  bool closed = true;
  if (Handle != kInvalidFileHandle) {
    closed = SysCloseFile(Handle);
    if (closed || ClosingAll == 0) Unregister();
    Handle = kInvalidFileHandle;
    if (!closed && ReportErrors) ReportCloseError(Name);
  }
  CloseCount++;
  return closed;
}

// The result is that of the removal by the stored names, not of the close.
bool DiskFile::CloseAndRemove() {
  if (!AllowDelete) return false;
  if (Handle != kInvalidFileHandle) CloseFile();
  return RemoveFile(Name, NameW);
}

// With ReportErrors clear, a failure returns silently. Otherwise the loop repeats while the user
// agrees to retry. For example, with size 1000 and written 400, it seeks back 400 bytes and writes
// all 1000 again.
void DiskFile::WriteBlock(const void* data, uint32_t size) {
  if (size == 0) return;
  for (;;) {
    uint32_t written = 0;
    if (SysWriteFile(Handle, data, size, &written) || !ReportErrors) return;
    if (!AskWriteRetry(Name)) ReportWriteError(Name);
    // The whole block goes again from where it began.
    if (written > 0 && written < size) SeekTo(Position() - written, FromStart);
  }
}

int32_t DiskFile::ReadBlock(void* buffer, uint32_t size) {
  int32_t count = ReadRaw(buffer, size);
  if (count != -1 || !ReportErrors) return count;
  ReportReadError(Name);
}

// The recursion ends because the retry asks for no more than kDeviceRetrySize. For example, a
// 65536-byte request that fails on a pipe is retried with 20000 bytes, and if that fails too the
// result is -1.
int32_t DiskFile::ReadRaw(void* buffer, uint32_t size) {
  int32_t count = SysReadFile(Handle, buffer, size);
  if (count >= 0) return count;
  if (IsCharOrPipe() && size > kDeviceRetrySize) return ReadRaw(buffer, kDeviceRetrySize);
  return -1;
}

bool DiskFile::SeekTo(int64_t offset, SeekOrigin origin) {
  if (SeekQuiet(offset, origin)) return true;
  if (ReportErrors) ReportSeekError(Name);
  return false;
}

// With no handle open, any seek reports success. A negative relative offset is made absolute: -10
// FromEnd on a 100-byte file becomes 90 FromStart.
bool DiskFile::SeekQuiet(int64_t offset, SeekOrigin origin) {
  if (Handle == kInvalidFileHandle) return true;
  if (offset < 0 && origin != FromStart) {
    offset += origin == FromCurrent ? Position() : Length();
    origin = FromStart;
  }
  return SysSeek(Handle, offset, origin);
}

int64_t DiskFile::Position() {
  int64_t position = 0;
  if (SysPosition(Handle, &position)) return position;
  if (ReportErrors) ReportSeekError(Name);
  return -1;
}

// SavedFilePos puts the position back after the returned value has been read.
int64_t DiskFile::Length() {
  SavedFilePos saved(*this);
  SeekTo(0, FromEnd);
  return Position();
}

// The quiet first seek means a failure returns without a report and without touching the length.
void DiskFile::Preallocate(int64_t size) {
  if (!SeekQuiet(size, FromStart)) return;
  TruncateHere();
  SeekTo(0, FromStart);
}

bool DiskFile::TruncateHere() { return SysTruncateHere(Handle); }

void DiskFile::SetTimes(const TimeRecord* modified, const TimeRecord* created, const TimeRecord* accessed) {
  const FileTimesToSet times(modified, created, accessed);
  // FileTimesToSet takes the modified time first, while the backend takes the created time first.
  SysSetFileTimes(Handle, times.Created, times.Accessed, times.Modified);
}

bool DiskFile::SetAttributesByName(uint32_t attributes) { return SetAttributes(Name, NameW, attributes); }

bool DiskFile::IsCharOrPipe() { return Handle != kInvalidFileHandle && SysIsCharOrPipe(Handle); }

// Both a zero byte and the end of the file give 0.
uint8_t DiskFile::ReadOneByte() {
  uint8_t byte = 0;
  return ReadBlock(&byte, 1) == 1 ? byte : 0;
}

// ReportErrors is cleared so that closing during a fatal exit reports nothing more. ClosingAll
// makes a failed close keep its slot, so the result is false while any slot is left.
bool DiskFile::CloseAllFiles() {
  ClosingAll++;
  bool allClosed = true;
  for (DiskFile*& slot : OpenFilesTable) {
    DiskFile* file = slot;
    if (file == nullptr) continue;
    file->ReportErrors = false;
    bool done = file->CreatedHere ? file->CloseAndRemove() : file->CloseFile();
    if (done)
      slot = nullptr;
    else
      allClosed = false;
  }
  ClosingAll--;
  return allClosed;
}

SavedFilePos::SavedFilePos(DiskFile& file) : File(&file), Pos(file.Position()), CloseCount(file.CloseCount) {}

// After a close, the saved position may belong to a different file, so it is not sought back.
SavedFilePos::~SavedFilePos() {
  if (File->CloseCount == CloseCount) File->SeekTo(Pos, FromStart);
}
