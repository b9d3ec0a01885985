// The directory scan's find step on Windows: the wide form on NT, the narrow form
// otherwise; names are rebuilt from the mask's folder part and the found name.
#include <windows.h>

#include "platform/backend.h"
#include "platform/strings.h"
#include "platform/win32/wide_or_narrow.h"

namespace {

// Size joins its two 32-bit halves; the raw UTC times are kept beside the local records made from
// them.
void FillCommon(FoundEntry& entry, DWORD sizeHigh, DWORD sizeLow, DWORD attributes, const FILETIME& created,
                const FILETIME& accessed, const FILETIME& written) {
  entry.Size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
  entry.Attributes = attributes;
  entry.RawCreateTime = FromSystemFileTime(created);
  entry.RawAccessTime = FromSystemFileTime(accessed);
  entry.RawWriteTime = FromSystemFileTime(written);
  FromFileTime(entry.ModTime, entry.RawWriteTime);
  FromFileTime(entry.CreateTime, entry.RawCreateTime);
  FromFileTime(entry.AccessTime, entry.RawAccessTime);
}

template <typename Char>
bool AllPrintableAscii(const Char* s) {
  for (; *s != 0; s++) {
    // Masking turns a signed char into 0..255, so bytes above 0x7F fail instead of reading as
    // negative.
    unsigned value = static_cast<unsigned>(*s) & (sizeof(Char) == 1 ? 0xFFu : 0xFFFFu);
    if (value < 0x20 || value > 0x7F) return false;
  }
  return true;
}

// kInvalidFind as handle starts a new search with the mask; any other handle continues it. The
// mask is taken wide when maskW is non-empty, else converted from the narrow one.
intptr_t WideStep(intptr_t handle, const char* mask, const char16_t* maskW, FoundEntry& entry) {
  char16_t wideMask[MAX_NAME_UNITS];
  if (maskW != nullptr && maskW[0] != 0)
    WStrCopyBounded(wideMask, maskW, MAX_NAME_UNITS);
  else
    AnsiToWide(mask, wideMask, MAX_NAME_UNITS);
  WIN32_FIND_DATAW data;
  HANDLE find = reinterpret_cast<HANDLE>(handle);
  if (handle == kInvalidFind) {
    find = FindFirstFileW(AsWide(wideMask), &data);
  } else if (!FindNextFileW(find, &data)) {
    find = INVALID_HANDLE_VALUE;
  }
  // Both a failed start and the end of a search return kInvalidFind.
  if (find == INVALID_HANDLE_VALUE) return kInvalidFind;
  // The found name has no folder, so the mask's units before where NamePartW points go in front;
  // e.g. mask C:\a\*.txt and found x.txt give C:\a\x.txt. If both would not fit, only the found
  // name is kept.
  size_t folder = static_cast<size_t>(NamePartW(wideMask) - wideMask);
  const char16_t* found = reinterpret_cast<const char16_t*>(data.cFileName);
  if (folder + WStrLen(found) >= MAX_NAME_UNITS) folder = 0;  // cannot be longer than a name
  MemCopyBlock(entry.NameW, wideMask, folder * sizeof(char16_t));
  WStrCopyBounded(entry.NameW + folder, found, MAX_NAME_UNITS - folder);
  WideToAnsi(entry.NameW, entry.Name, MAX_NAME_UNITS);
  WideToAnsi(reinterpret_cast<const char16_t*>(data.cAlternateFileName), entry.ShortName, MAX_NAME_UNITS);
  FillCommon(entry, data.nFileSizeHigh, data.nFileSizeLow, data.dwFileAttributes, data.ftCreationTime,
             data.ftLastAccessTime, data.ftLastWriteTime);
  // A printable-ASCII name leaves NameW empty; the narrow Name already holds it unchanged.
  if (AllPrintableAscii(entry.NameW)) entry.NameW[0] = 0;
  return reinterpret_cast<intptr_t>(find);
}

// The narrow twin of WideStep: names come in the ANSI code page and NameW is converted from the
// rebuilt Name.
intptr_t NarrowStep(intptr_t handle, const char* mask, const char16_t* maskW, FoundEntry& entry) {
  char narrowMask[MAX_NAME_UNITS];
  if (mask != nullptr && mask[0] != 0)
    StrCopyBounded(narrowMask, mask, MAX_NAME_UNITS);
  else
    WideToAnsi(maskW, narrowMask, MAX_NAME_UNITS);
  WIN32_FIND_DATAA data;
  HANDLE find = reinterpret_cast<HANDLE>(handle);
  if (handle == kInvalidFind) {
    find = FindFirstFileA(narrowMask, &data);
  } else if (!FindNextFileA(find, &data)) {
    find = INVALID_HANDLE_VALUE;
  }
  if (find == INVALID_HANDLE_VALUE) return kInvalidFind;
  size_t folder = static_cast<size_t>(NamePart(narrowMask) - narrowMask);
  if (folder + StrLen(data.cFileName) >= MAX_NAME_UNITS) folder = 0;
  MemCopyBlock(entry.Name, narrowMask, folder);
  StrCopyBounded(entry.Name + folder, data.cFileName, MAX_NAME_UNITS - folder);
  AnsiToWide(entry.Name, entry.NameW, MAX_NAME_UNITS);
  StrCopyBounded(entry.ShortName, data.cAlternateFileName, MAX_NAME_UNITS);
  FillCommon(entry, data.nFileSizeHigh, data.nFileSizeLow, data.dwFileAttributes, data.ftCreationTime,
             data.ftLastAccessTime, data.ftLastWriteTime);
  if (AllPrintableAscii(entry.Name)) entry.NameW[0] = 0;
  return reinterpret_cast<intptr_t>(find);
}

}  // namespace

intptr_t SysFindStep(intptr_t handle, const char* mask, const char16_t* maskW, FoundEntry& entry) {
  // NT systems take the wide calls, others the narrow ones.
  return NtMajorVersion() != 0 ? WideStep(handle, mask, maskW, entry) : NarrowStep(handle, mask, maskW, entry);
}

void SysFindClose(intptr_t handle) {
  if (handle != kInvalidFind) FindClose(reinterpret_cast<HANDLE>(handle));
}
