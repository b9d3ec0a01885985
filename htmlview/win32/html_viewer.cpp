// The viewer's placeholder path (see html_viewer.h): the text is turned into what an
// ordinary text control can show. A viewer window of its own, hosting a browser, is not
// built yet, so every text takes this path, as it must wherever no browser exists.
#include "htmlview/win32/html_viewer.h"

#include "htmlview/html_text.h"
#include "platform/memory.h"

namespace {

void ShowAsPlainText(HWND placeholder, const char* text) {
  ShowWindow(placeholder, SW_SHOW);
  char* plain = FallbackPlainText(text);
  SetWindowTextA(placeholder, plain != nullptr ? plain : text);
  MemFree(plain);
}

}  // namespace

void ShowHtmlText(HtmlViewer& viewer, HINSTANCE instance, HWND placeholder, const char* text) {
  viewer.instance = instance;
  viewer.loaded = false;
  DestroyViewerWindow(viewer);
  ShowAsPlainText(placeholder, text);
}

void DestroyViewerWindow(HtmlViewer& viewer) {
  if (viewer.host_window != nullptr) DestroyWindow(viewer.host_window);
  viewer.host_window = nullptr;
}
