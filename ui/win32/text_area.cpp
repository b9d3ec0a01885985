// Text-area replacement (see text_area.h). The rich-edit class comes from the rich-edit
// library the entry routine loaded from the system directory.
#include "ui/win32/text_area.h"

#include <richedit.h>

#include "resources/resource_ids.h"
#include "shell/run_state.h"

namespace {

// This is 4 * 1024 * 1024, passed to EM_EXLIMITTEXT so a long message log is not cut off.
constexpr LPARAM kTextLimit = 4194304;
constexpr DWORD kRichEditStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE;

}  // namespace

void ReplaceTextAreaWithRichEdit(HWND dialog) {
  HWND original = GetDlgItem(dialog, IDC_TEXT_AREA);
  if (original == nullptr) return;
  RECT rect;
  GetWindowRect(original, &rect);
  // The old control's screen rectangle is mapped into dialog client coordinates, using two points
  // for the corners.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  // The old control's ID is cleared first so the new control can take IDC_TEXT_AREA without two
  // children sharing it; on failure the ID is given back.
  SetWindowLongPtrA(original, GWLP_ID, 0);

  HWND rich = CreateWindowExA(0, "RichEdit", "", kRichEditStyle, rect.left, rect.top, rect.right - rect.left + 1,
                              rect.bottom - rect.top + 1, dialog, reinterpret_cast<HMENU>(IDC_TEXT_AREA),
                              static_cast<HINSTANCE>(ModuleInstance), nullptr);
  if (rich == nullptr) {
    SetWindowLongPtrA(original, GWLP_ID, IDC_TEXT_AREA);
    return;
  }
  // The rich edit is placed right after the old control in Z order, which keeps its tab position
  // before the old control is destroyed.
  SetWindowPos(rich, original, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
  DestroyWindow(original);
  LRESULT font = SendMessageA(dialog, WM_GETFONT, 0, 0);
  if (font != 0) SendMessageA(rich, WM_SETFONT, static_cast<WPARAM>(font), 0);
  SendMessageA(rich, EM_EXLIMITTEXT, 0, kTextLimit);
}
