// Small helpers over dialog controls shared by the module's dialogs.
#pragma once
#include "ui/win32/windows_api.h"

inline void EnableDialogItem(HWND window, int control_id, bool enable) {
  EnableWindow(GetDlgItem(window, control_id), enable ? TRUE : FALSE);
}
