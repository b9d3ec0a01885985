// Windows side of ScriptHost (see dialog_script_host.h). Registry data is not trusted to
// be terminated or of the right type.
#include "script/win32/dialog_script_host.h"

#include "resources/resource_ids.h"

// ExpandEnvironmentStringsA returns the size it needs including the terminator, or zero on
// failure; a result above size means the buffer was too small. For example, size 10 with needed 12
// gives false.
bool DialogScriptHost::ExpandEnvironment(const char* text, char* expanded, int size) {
  DWORD needed = ExpandEnvironmentStringsA(text, expanded, static_cast<DWORD>(size));
  return needed != 0 && needed <= static_cast<DWORD>(size);
}

void DialogScriptHost::SetCaption(const char* text) {
  // With no window for this pass, every dialog-side effect is skipped.
  if (window_ != nullptr) SetWindowTextA(window_, text);
}

void DialogScriptHost::ShowDestination(const char* path) {
  if (window_ != nullptr) SetDlgItemTextA(window_, IDC_DESTINATION, path);
}

void DialogScriptHost::AddDestinationChoice(const char* path) {
  if (window_ != nullptr)
    SendDlgItemMessageA(window_, IDC_DESTINATION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path));
}

bool DialogScriptHost::ReadProgramFilesFolder(char* folder, int size) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  // One byte is held back so that the value can be terminated below even when the registry stored
  // it without a terminator.
  DWORD bytes = static_cast<DWORD>(size - 1);
  LONG status = RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(folder), &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  // bytes now holds the count actually read, at most size - 1, so this write stays inside folder.
  folder[bytes] = 0;
  return true;
}
