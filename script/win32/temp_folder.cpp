// Temporary mode: the folder below the system's temporary folder that a run extracts into,
// the question that may refuse the mode, and the removal at the end. The folder is made
// so that making it fails when it exists, and only that exact folder is ever removed:
// two installers started together never share, and never delete each other's, files.
#include "script/win32/windows_setup_actions.h"

#include <windows.h>

#include "platform/file_system.h"
#include "platform/paths.h"
#include "resources/resource_ids.h"
#include "script/setup_names.h"
#include "script/win32/shell_delete.h"
#include "shell/run_state.h"

namespace {

// Far more than any machine has in use; a bound, so a broken temporary folder cannot
// keep the loop going.
constexpr int kTempFolderTries = 100000;
// A program that has just ended may still hold its folder for a moment (seen under Wine
// when a setup program ends at once; scanners do the same on Windows).
constexpr int kRemoveTries = 20;
constexpr DWORD kRemoveRetryMs = 100;

bool SystemTempFolder(char* folder) {
  DWORD length = GetTempPathA(DestinationSize, folder);
  if (length == 0 || length >= DestinationSize) return false;
  AppendBackslash(folder, DestinationSize);
  return true;
}

}  // namespace

void WindowsSetupActions::PrepareTempFolder(const char* question, const char* caption) {
  HWND dialog = static_cast<HWND>(MainDialog);
  char folder[DestinationSize];
  char name[DestinationSize];
  if (SystemTempFolder(folder)) {
    for (int number = 0; number < kTempFolderTries && TempFolderName(folder, number, name, sizeof name); ++number) {
      if (PathExists(name, nullptr)) continue;
      SetDlgItemTextA(dialog, IDC_DESTINATION, name);
      break;
    }
  }
  if (question == nullptr) return;
  if (MessageBoxA(dialog, question, caption, MB_YESNO | MB_ICONQUESTION) == IDYES) return;
  TempModeDeclined = true;
  RunState = RunStateCancel;
  EndDialog(dialog, 1);
}

bool WindowsSetupActions::CreateTempFolder(char* destination) {
  char folder[DestinationSize];
  if (!SystemTempFolder(folder)) return false;
  CreateParentPath(folder, nullptr, true);
  char name[DestinationSize];
  for (int number = 0; number < kTempFolderTries && TempFolderName(folder, number, name, sizeof name); ++number) {
    if (CreateDirectoryA(name, nullptr)) {
      lstrcpynA(created_temp_folder_, name, DestinationSize);
      lstrcpynA(destination, name, DestinationSize);
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

void WindowsSetupActions::RemoveTempFolder() {
  if (TempModeDeclined || created_temp_folder_[0] == 0) return;
  // The process stands in the folder since Install entered it; step out to its parent.
  char parent[DestinationSize];
  lstrcpynA(parent, created_temp_folder_, DestinationSize);
  StripNamePart(parent);
  SetCurrentDirectoryA(parent);
  for (int attempt = 0; attempt < kRemoveTries; ++attempt) {
    // Only the first try may explain a failure in a box; the retries stay quiet.
    DeleteTreeSilently(created_temp_folder_, attempt > 0);
    if (!PathExists(created_temp_folder_, nullptr)) break;
    Sleep(kRemoveRetryMs);
  }
  created_temp_folder_[0] = 0;
}
