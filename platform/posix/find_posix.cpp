// The directory scan's find step on POSIX: the mask's folder is read with readdir and
// each name is matched against the mask's name part the way Windows matches it
// (* and ?, without regard to ASCII case, "*.*" for everything).
#include <dirent.h>
#include <sys/stat.h>

#include "platform/backend.h"
#include "platform/memory.h"
#include "platform/posix/attributes_posix.h"
#include "platform/posix/system_name.h"
#include "platform/posix/unix_time.h"
#include "platform/strings.h"

namespace {

struct FindState {
  DIR* Dir;
  char16_t Folder[MAX_NAME_UNITS];   // the mask's folder part, separator included
  char16_t Pattern[MAX_NAME_UNITS];  // the mask's name part
};

char16_t FoldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool Matches(const char16_t* pattern, const char16_t* name) {
  // Iterative matcher with one backtrack point: linear in practice, never recursive.
  const char16_t* star = nullptr;
  const char16_t* resume = nullptr;
  while (*name != 0) {
    if (*pattern == u'*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == u'?' || (*pattern != 0 && FoldCase(*pattern) == FoldCase(*name))) {
      pattern++;
      name++;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == u'*') pattern++;
  return *pattern == 0;
}

bool AllPrintableAscii(const char16_t* s) {
  for (; *s != 0; s++)
    if (*s < 0x20 || *s > 0x7F) return false;
  return true;
}

// Fills the entry for one directory name; false when it does not match or does not fit.
bool FillEntry(const FindState& state, const char* utf8Name, FoundEntry& entry) {
  char16_t found[MAX_NAME_UNITS];
  if (!Utf8ToWide(utf8Name, found, MAX_NAME_UNITS) || !Matches(state.Pattern, found)) return false;
  WStrCopy(entry.NameW, state.Folder);
  if (WStrLen(entry.NameW) + WStrLen(found) >= MAX_NAME_UNITS) return false;
  WStrAppend(entry.NameW, found);
  char path[kSystemNameSize];
  struct stat info {};
  if (!PosixSystemName(nullptr, entry.NameW, path)) return false;
  if (stat(path, &info) != 0 && lstat(path, &info) != 0) return false;
  WideToAnsi(entry.NameW, entry.Name, MAX_NAME_UNITS);
  entry.Size = static_cast<uint64_t>(info.st_size);
  entry.Attributes = AttributesFromStat(info);
  entry.ShortName[0] = 0;
  entry.RawWriteTime = TimespecToFileTime(info.st_mtim);
  entry.RawAccessTime = TimespecToFileTime(info.st_atim);
  entry.RawCreateTime = TimespecToFileTime(info.st_ctim);  // the nearest POSIX has
  FromFileTime(entry.ModTime, entry.RawWriteTime);
  FromFileTime(entry.CreateTime, entry.RawCreateTime);
  FromFileTime(entry.AccessTime, entry.RawAccessTime);
  if (AllPrintableAscii(entry.NameW)) entry.NameW[0] = 0;
  return true;
}

FindState* StartSearch(const char* mask, const char16_t* maskW) {
  char16_t wideMask[MAX_NAME_UNITS];
  if (maskW != nullptr && maskW[0] != 0)
    WStrCopyBounded(wideMask, maskW, MAX_NAME_UNITS);
  else
    AnsiToWide(mask, wideMask, MAX_NAME_UNITS);
  FindState* state = static_cast<FindState*>(MemAlloc(sizeof(FindState)));
  if (state == nullptr) return nullptr;
  const char16_t* namePart = NamePartW(wideMask);
  size_t folderLength = static_cast<size_t>(namePart - wideMask);
  MemCopyBlock(state->Folder, wideMask, folderLength * sizeof(char16_t));
  state->Folder[folderLength] = 0;
  WStrCopy(state->Pattern, namePart);
  if (WStrCompare(state->Pattern, u"*.*") == 0) WStrCopy(state->Pattern, u"*");
  char folder[kSystemNameSize];
  if (folderLength == 0)
    StrCopy(folder, ".");
  else if (!PosixSystemName(nullptr, state->Folder, folder))
    folder[0] = 0;
  state->Dir = folder[0] != 0 ? opendir(folder) : nullptr;
  if (state->Dir == nullptr || state->Pattern[0] == 0) {
    if (state->Dir != nullptr) closedir(state->Dir);
    MemFree(state);
    return nullptr;
  }
  return state;
}

}  // namespace

intptr_t SysFindStep(intptr_t handle, const char* mask, const char16_t* maskW, FoundEntry& entry) {
  FindState* state = handle == kInvalidFind ? StartSearch(mask, maskW) : reinterpret_cast<FindState*>(handle);
  if (state == nullptr) return kInvalidFind;
  while (dirent* found = readdir(state->Dir)) {
    if (FillEntry(*state, found->d_name, entry)) return reinterpret_cast<intptr_t>(state);
  }
  // A new search that found nothing is closed here; a running one is left to its owner.
  if (handle == kInvalidFind) SysFindClose(reinterpret_cast<intptr_t>(state));
  return kInvalidFind;
}

void SysFindClose(intptr_t handle) {
  if (handle == kInvalidFind) return;
  FindState* state = reinterpret_cast<FindState*>(handle);
  closedir(state->Dir);
  MemFree(state);
}
