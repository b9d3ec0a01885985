// The licence dialog: shows the script's License block; 1 for Accept (or no licence),
// 0 for Decline.
#pragma once
#include "ui/win32/windows_api.h"

INT_PTR CALLBACK LicenseDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
