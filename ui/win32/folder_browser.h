// The Browse button's folder chooser and folder auto-completion in the destination box.
#pragma once
#include "ui/win32/windows_api.h"

// Shows the shell's folder chooser; on success writes the folder (MAX_PATH bytes).
bool BrowseForFolder(HWND owner, const char* title, char* path);
// Turns on folder completion in an edit control or the edit field inside a combo box,
// where the system offers it (Windows NT 5 and later, with shlwapi already loaded).
void EnablePathAutoComplete(HWND control);
