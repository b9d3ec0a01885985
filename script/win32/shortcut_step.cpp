// The Shortcut command: a shell link in one of four shell folders, made after extraction,
// pointing at a program in the destination (or anywhere) with its arguments, description,
// icon and working directory. A link that cannot be made leaves nothing behind.
#include "script/win32/windows_setup_actions.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "script/shortcut_target.h"

namespace {

// The link object saves to a UTF-16 path of at most this many units.
constexpr int kLinkPathUnits = MAX_PATH;
// The three ids the link needs, defined here: the system's id library would bring some
// 36 KB of ids the module never uses.
constexpr GUID kShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kShellLinkAnsiInterface = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kPersistFileInterface = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

const char* NoneIfEmpty(const char* text) { return text[0] != 0 ? text : nullptr; }

bool FileExists(const char* name) { return PathExists(name, nullptr); }

// The path of a special shell folder (at least MAX_PATH bytes); false when the system
// cannot locate it.
bool GetSpecialFolderPath(char* path, int folder_id) {
  path[0] = 0;
  LPITEMIDLIST items = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, folder_id, &items) != S_OK || items == nullptr) return false;
  if (!SHGetPathFromIDListA(items, path)) path[0] = 0;
  CoTaskMemFree(items);
  return path[0] != 0;
}

bool SaveLink(IShellLinkA* link, const char* link_file) {
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(kPersistFileInterface, reinterpret_cast<void**>(&file)))) return false;
  wchar_t wide[kLinkPathUnits];
  bool saved = MultiByteToWideChar(CP_ACP, 0, link_file, -1, wide, kLinkPathUnits) != 0 &&
               SUCCEEDED(file->Save(wide, TRUE));
  file->Release();
  return saved;
}

bool CreateShortcut(const char* target, const char* link_file, const char* description, const char* arguments,
                    const char* icon) {
  HRESULT ole = OleInitialize(nullptr);
  IShellLinkA* link = nullptr;
  bool saved = false;
  if (SUCCEEDED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkAnsiInterface,
                                 reinterpret_cast<void**>(&link)))) {
    link->SetPath(target);
    if (description != nullptr) link->SetDescription(description);
    if (icon != nullptr) link->SetIconLocation(icon, 0);
    if (arguments != nullptr) link->SetArguments(arguments);
    char folder[MAX_NAME_UNITS];
    lstrcpynA(folder, target, sizeof folder);
    StripNamePart(folder);
    if (folder[0] != 0) link->SetWorkingDirectory(folder);
    saved = SaveLink(link, link_file);
    link->Release();
  }
  if (SUCCEEDED(ole)) OleUninitialize();
  return saved;
}

}  // namespace

void WindowsSetupActions::CreateScriptShortcut(const char* const arguments[6]) {
  const char* kind = arguments[0];
  const char* target_text = arguments[1];
  const char* subfolder = arguments[2];
  const char* description = arguments[3];
  const char* shortcut_name = arguments[4];
  const char* icon = arguments[5];

  char target[MAX_NAME_UNITS];
  char program_arguments[MAX_NAME_UNITS];
  SplitShortcutTarget(target_text, FileExists, target, program_arguments, sizeof target);
  FullPathName(target, target);

  // A folder the system cannot locate takes no link (it would land in the drive's root).
  char folder[MAX_NAME_UNITS];
  if (!GetSpecialFolderPath(folder, ShortcutFolderId(kind))) return;
  AppendBackslash(folder, sizeof folder);
  if (subfolder[0] != 0) {
    if (StrLen(folder) + StrLen(subfolder) + 1 >= sizeof folder) return;
    StrAppend(folder, subfolder);
    AppendBackslash(folder, sizeof folder);
  }
  // Without a shortcut name the link is named after the program, not the whole target
  // text: arguments or quotes in a link's file name would break or misname it.
  char link_file[MAX_NAME_UNITS];
  if (!ShortcutLinkFile(folder, shortcut_name, target, link_file, sizeof link_file)) return;
  CreateParentPath(link_file, nullptr, true);
  CreateShortcut(target, link_file, NoneIfEmpty(description), NoneIfEmpty(program_arguments), NoneIfEmpty(icon));
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, folder, nullptr);
}
