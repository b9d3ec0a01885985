// The start dialog: destination, Browse, Install and Cancel; it reads the setup script,
// shows its texts and the licence, and runs the extraction inside its Install handler.
#pragma once
#include "ui/win32/windows_api.h"

INT_PTR CALLBACK StartDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Called on the way out of a fatal error: the dialog turns into its Close state, becomes
// visible and waits until the user closes it.
void FinishAfterFatalError();
