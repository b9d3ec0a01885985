// Run-time localization of the module's dialogs from the appended translation table:
// caption and control texts, per-dialog scaling, right-to-left layout.
#pragma once
#include "ui/win32/windows_api.h"

// Called first by every dialog procedure with its template name; acts on the font message
// sent during creation (right-to-left layout) and on dialog initialisation.
void LocalizeDialogMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const char* template_name);
// Horizontal and vertical percentages from the table's "H*V" entry for the dialog;
// true unless both are 100.
bool GetDialogScale(const char* template_name, int* horizontal, int* vertical);
