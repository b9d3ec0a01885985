// The start dialog's text area: the template's edit control is replaced by a rich-edit
// control, which shows the texts and later the message log.
#pragma once
#include "ui/win32/windows_api.h"

// Replaces control 103 of the dialog; keeps the template's control when the rich-edit
// class is not available.
void ReplaceTextAreaWithRichEdit(HWND dialog);
