// The portable half of the file-system operations: the folder walk of CreateParentPath,
// attribute helpers, folder times and the scan loop. System calls are the backend's.
#include "platform/file_system.h"

#include "platform/backend.h"
#include "platform/disk_file.h"
#include "platform/strings.h"

// The result of setting the attributes is ignored, so true only means the folder was made.
bool MakeDirectory(const char* name, const char16_t* nameW, uint32_t attributes) {
  if (!SysMakeDirectory(name, nameW)) return false;
  SetAttributes(name, nameW, attributes);
  return true;
}

// The wide name drives the walk when it is non-empty, and the narrow one otherwise. A folder is
// made for the prefix before each backslash. For example, "a\b\c.txt" with skipLastName makes "a",
// then "a\b". A failed MakeDirectory (for instance on an existing folder) does not stop the walk.
void CreateParentPath(const char* name, const char16_t* nameW, bool skipLastName) {
  bool wide = nameW != nullptr && nameW[0] != 0;
  const char* narrow = name != nullptr ? name : "";
  const char* position = narrow;
  size_t index = 0;
  // The narrow side counts as ended at its terminator or after MAX_NAME_UNITS bytes.
  auto narrowEnded = [&] { return *position == 0 || position - narrow >= static_cast<ptrdiff_t>(MAX_NAME_UNITS); };
  for (;;) {
    if (wide ? (index >= MAX_NAME_UNITS || nameW[index] == 0) : narrowEnded()) break;
    bool separator = wide ? nameW[index] == u'\\' : *position == '\\';
    if (separator) {
      char narrowPrefix[MAX_NAME_UNITS];
      char16_t widePrefix[MAX_NAME_UNITS];
      if (wide) {
        MemCopyBlock(widePrefix, nameW, index * sizeof(char16_t));
        widePrefix[index] = 0;
      }
      // The narrow prefix is used while the narrow name still reaches this position. Past that
      // point it is converted from the wide prefix.
      if (!narrowEnded()) {
        size_t length = static_cast<size_t>(position - narrow);
        MemCopyBlock(narrowPrefix, narrow, length);
        narrowPrefix[length] = 0;
      } else {
        WideToAnsi(widePrefix, narrowPrefix, sizeof narrowPrefix);
      }
      MakeDirectory(narrowPrefix, wide ? widePrefix : nullptr, 0);
    }
    // The narrow pointer steps one character, which may be two bytes in DBCS mode, for each wide
    // unit, so both sides stay on the same character.
    if (!narrowEnded()) position = DbcsTable.DbcsMode ? NextCharPtr(position) : position + 1;
    index++;
  }
  if (skipLastName || narrow[0] == 0) return;
  // A path ending in a separator is not made again as a whole, since its last folder was already
  // made at that separator.
  char last = *LastCharPtr(narrow);
  if (last != '\\' && last != '/') MakeDirectory(narrow, nameW, 0);
}

void SetDirectoryTimes(const char* name, const TimeRecord* modified, const TimeRecord* created,
                       const TimeRecord* accessed) {
  // Nothing is done when NtMajorVersion is 0. Only the narrow name is used.
  if (NtMajorVersion() == 0) return;
  const FileTimesToSet times(modified, created, accessed);
  uint32_t attributes = GetAttributes(name, nullptr);
  bool readOnly = attributes != kInvalidAttributes && (attributes & kAttrReadOnly) != 0;
  // A read-only folder cannot be opened for writing its times.
  if (readOnly) SetAttributes(name, nullptr, 0);
  SysSetDirectoryTimes(name, times.Created, times.Accessed, times.Modified);
  if (readOnly) SetAttributes(name, nullptr, attributes);
}

bool PathExists(const char* name, const char16_t* nameW) { return SysGetAttributes(name, nameW) != kInvalidAttributes; }

uint32_t GetAttributes(const char* name, const char16_t* nameW) { return SysGetAttributes(name, nameW); }

bool SetAttributes(const char* name, const char16_t* nameW, uint32_t attributes) {
  return SysSetAttributes(name, nameW, attributes);
}

bool ClearAttributes(const char* name, const char16_t* nameW) { return SetAttributes(name, nameW, 0); }

bool IsDirectoryAttr(uint32_t attributes) {
  return attributes != kInvalidAttributes && (attributes & kAttrDirectory) != 0;
}

bool RemoveFile(const char* name, const char16_t* nameW) { return SysRemoveFile(name, nameW); }

void FullPathName(const char* src, char* dest) {
  char full[MAX_NAME_UNITS];
  // Going through a temporary buffer is what allows dest to be the same buffer as src.
  if (SysFullPathName(src, full, sizeof full)) {
    StrCopy(dest, full);
  } else if (dest != src) {
    StrCopyBounded(dest, src, MAX_NAME_UNITS);
  }
}

DirScan::DirScan() : FindHandle(kInvalidFind) {
  Mask[0] = 0;
  MaskW[0] = 0;
}

DirScan::~DirScan() {
  if (FindHandle != kInvalidFind) SysFindClose(FindHandle);
}

// The wide mask is always converted from the narrow one, and FirstCall makes the next NextEntry
// start a new search.
void DirScan::UseMask(const char* mask) {
  StrCopyBounded(Mask, mask, sizeof Mask);
  AnsiToWide(Mask, MaskW, MAX_NAME_UNITS);
  FirstCall = true;
}

// The loop keeps stepping past "." and "..", which are judged by the name part only. An empty mask
// ends the scan at once.
bool DirScan::NextEntry(FoundEntry& entry) {
  for (;;) {
    if (Mask[0] == 0) return false;
    if (FirstCall) {
      FindHandle = SysFindStep(kInvalidFind, Mask, MaskW, entry);
      if (FindHandle == kInvalidFind) return false;
    } else {
      intptr_t next = SysFindStep(FindHandle, Mask, MaskW, entry);
      // The finished search stays open for the destructor to close.
      if (next == kInvalidFind) return false;
      FindHandle = next;
    }
    entry.IsDirectory = IsDirectoryAttr(entry.Attributes);
    FirstCall = false;
    const char* name = NamePart(entry.Name);
    if (StrCompare(name, ".") != 0 && StrCompare(name, "..") != 0) return true;
  }
}

bool FindSingle(const char* name, const char16_t* nameW, FoundEntry& entry) {
  // A name with wildcards is rejected. The search handle is closed right after the first match, so
  // "." and ".." are not filtered here.
  if (HasWildcards(name, nameW)) return false;
  intptr_t handle = SysFindStep(kInvalidFind, name != nullptr ? name : "", nameW != nullptr ? nameW : u"", entry);
  if (handle == kInvalidFind) return false;
  SysFindClose(handle);
  entry.IsDirectory = IsDirectoryAttr(entry.Attributes);
  return true;
}
