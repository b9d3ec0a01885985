// The Delete command: entries of the destination folder that match a mask are removed
// before extraction. An entry that cannot be deleted (a file in use) is moved aside and,
// on Windows NT, removed at the next restart. Folders matched by a wildcard in a drive's
// root are never deleted: the guard stops the whole command there.
#include "script/win32/windows_setup_actions.h"

#include <windows.h>

#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "script/setup_names.h"
#include "script/win32/shell_delete.h"
#include "shell/run_state.h"

namespace {

constexpr uint32_t kWindowsNt4 = 4;
// Shortest current folder below a root: "C:\x".
constexpr size_t kShortestFolderBelowRoot = 4;

// A file that cannot be deleted gets the first free "<name>.<n>.tmp" and goes at restart.
void MoveAsideForRestart(const char* name) {
  char renamed[MAX_NAME_UNITS];
  for (int number = 0; RenamedEntryName(name, number, renamed, sizeof renamed); ++number) {
    if (PathExists(renamed, nullptr)) continue;
    if (MoveFileA(name, renamed) && NtMajorVersion() != 0)
      MoveFileExA(renamed, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return;
  }
}

// The current folder is a drive or share root, where a wildcard must not take folders.
bool CurrentFolderIsRoot(const char* current) {
  char root[MAX_NAME_UNITS];
  RootOf(current, root);
  AppendBackslash(root, sizeof root);
  size_t length = StrLen(current);
  return !(length >= kShortestFolderBelowRoot && StrLen(root) < length);
}

// Whether the folder the mask scans is the destination or one below it. A mask that
// climbs out ("..\*") would take the neighbours' files, and a root's folders past the
// guard above, which only looks at the destination.
bool ScansInsideDestination(const char* mask, const char* current) {
  char folder[MAX_NAME_UNITS];
  DirectoryPart(mask, folder);
  char scanned[MAX_NAME_UNITS];
  DWORD length = GetFullPathNameA(folder, sizeof scanned, scanned, nullptr);
  if (length == 0 || length >= sizeof scanned) return false;
  AppendBackslash(scanned, sizeof scanned);
  char destination[MAX_NAME_UNITS];
  lstrcpynA(destination, current, sizeof destination);
  AppendBackslash(destination, sizeof destination);
  return StrCompareNoCaseN(scanned, destination, StrLen(destination)) == 0;
}

// Whether the entry is the running installer or a folder that holds it: the archive is
// read from that file after the Delete pass, so removing or moving it installs nothing.
bool HoldsModule(const char* name) {
  char full[MAX_NAME_UNITS];
  FullPathName(name, full);
  size_t length = StrLen(full);
  return StrCompareNoCaseN(ModulePath, full, length) == 0 &&
         (ModulePath[length] == 0 || ModulePath[length] == '\\');
}

}  // namespace

void WindowsSetupActions::DeleteMatching(const char* value) {
  char current[MAX_NAME_UNITS];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  if (length == 0 || length >= sizeof current) return;
  char mask[MAX_NAME_UNITS];
  lstrcpynA(mask, current, sizeof mask);
  AppendBackslash(mask, sizeof mask);
  if (StrLen(mask) + StrLen(value) >= sizeof mask) return;
  StrAppend(mask, value);
  if (!ScansInsideDestination(mask, current)) return;

  // Folders matched by a wildcard in a drive's root end the whole command.
  const bool stop_at_folders = HasWildcards(value, nullptr) && CurrentFolderIsRoot(current);
  DirScan scan;
  scan.UseMask(mask);
  FoundEntry entry;
  while (scan.NextEntry(entry)) {
    if (HoldsModule(entry.Name)) continue;
    const char16_t* wide = entry.NameW[0] != 0 ? entry.NameW : nullptr;
    ClearAttributes(entry.Name, wide);
    if (entry.IsDirectory && NtMajorVersion() != kWindowsNt4) {
      if (stop_at_folders) return;
      DeleteTreeSilently(entry.Name);
    }
    if (PathExists(entry.Name, wide) && !RemoveFile(entry.Name, wide)) MoveAsideForRestart(entry.Name);
  }
}
