// The viewer of one dialog text area (the start dialog's text, the licence). It shows a
// script or default text over a placeholder control; texts are untrusted script content.
#pragma once
#include <windows.h>

class HtmlViewer {
 public:
  HINSTANCE instance = nullptr;
  HWND host_window = nullptr;  // the viewer's own child window, when one is shown
  bool loaded = false;         // the last text was shown by the viewer window itself
};

// Shows `text` over `placeholder`. The caller keeps the text and may free it on return.
// Where no viewer window can show it, the placeholder shows it as plain text.
void ShowHtmlText(HtmlViewer& viewer, HINSTANCE instance, HWND placeholder, const char* text);
// Removes the viewer's window, if any (the message log takes over the text area).
void DestroyViewerWindow(HtmlViewer& viewer);
