// Folder chooser and auto-completion (see folder_browser.h). Completion is looked up only
// in an shlwapi that is already loaded, so nothing is loaded by name from anywhere.
#include "ui/win32/folder_browser.h"

#include <shlobj.h>

#include "platform/disk_file.h"

namespace {

using AutoCompleteFn = HRESULT(WINAPI*)(HWND, DWORD);
constexpr DWORD kAutoCompleteFileSystemFolders = 0x10;
constexpr UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;  // 0x41

AutoCompleteFn auto_complete;
bool auto_complete_looked_up;

}  // namespace

bool BrowseForFolder(HWND owner, const char* title, char* path) {
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.lpszTitle = title;
  info.ulFlags = kBrowseFlags;
  // The new-style chooser is built from OLE components and needs OLE on this thread.
  HRESULT ole = OleInitialize(nullptr);
  LPITEMIDLIST items = SHBrowseForFolderA(&info);
  bool found = items != nullptr && SHGetPathFromIDListA(items, path) != FALSE;
  if (items != nullptr) CoTaskMemFree(items);
  if (SUCCEEDED(ole)) OleUninitialize();
  return found;
}

void EnablePathAutoComplete(HWND control) {
  if (NtMajorVersion() < 5) return;
  if (!auto_complete_looked_up) {
    auto_complete_looked_up = true;
    HMODULE shlwapi = GetModuleHandleA("shlwapi.dll");
    if (shlwapi != nullptr)
      auto_complete = reinterpret_cast<AutoCompleteFn>(
          reinterpret_cast<void*>(GetProcAddress(shlwapi, "SHAutoComplete")));
  }
  if (auto_complete == nullptr) return;
  char class_name[32];
  GetClassNameA(control, class_name, sizeof class_name);
  if (lstrcmpiA(class_name, "EDIT") != 0) control = FindWindowExA(control, nullptr, "EDIT", nullptr);
  if (control != nullptr) auto_complete(control, kAutoCompleteFileSystemFolders);
}
