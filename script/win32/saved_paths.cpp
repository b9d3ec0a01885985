// Saved destinations (SavePath): one string value per default destination under the
// current user's key. The stored data is not trusted to be terminated or a string.
#include "script/win32/windows_setup_actions.h"

#include <windows.h>

#include "script/setup_names.h"

namespace {

constexpr char kSavedPathsKey[] = "Software\\Ombrix SFX";

}  // namespace

void WindowsSetupActions::StoreSavedPath(const char* destination) {
  if (!SavePathEnabled || DefaultDestination[0] == 0) return;
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSavedPathsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  char name[DestinationSize];
  SavedPathValueName(DefaultDestination, name);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(destination),
                 static_cast<DWORD>(lstrlenA(destination) + 1));
  RegCloseKey(key);
}

void WindowsSetupActions::LoadSavedPath(char* path) {
  if (!SavePathEnabled) return;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSavedPathsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
  char name[DestinationSize];
  SavedPathValueName(path, name);
  char saved[DestinationSize];
  DWORD type = 0;
  DWORD bytes = sizeof saved - 1;
  LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(saved), &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return;
  saved[bytes] = 0;
  lstrcpynA(path, saved, DestinationSize);
}
