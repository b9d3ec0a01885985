// Dialog localization (see dialog_localization.h). The table is part of the module file
// as its builder made it; its texts are placed into controls, never interpreted.
#include "ui/win32/dialog_localization.h"

#include "platform/strings.h"
#include "shell/messages.h"

namespace {

// Size of every buffer for a window text or a table entry; longer window texts are cut to fit.
constexpr int kDialogTextSize = 1024;
// Bounds the walk over a dialog's children even if the chain of siblings never ends.
constexpr int kMaxChildren = 512;
// Percentages are table text; capped so that coordinate arithmetic stays within int.
constexpr uint32_t kMaxScalePercent = 10000;

// For example, "150" gives 150 and "25000" gives the cap, 10000.
int ScalePercent(const char* digits) {
  uint32_t percent = StrToNumber(digits);
  return static_cast<int>(percent < kMaxScalePercent ? percent : kMaxScalePercent);
}

// Windows with no text are left alone, and Translate rewrites the text in place in the same
// buffer.
void TranslateWindowText(HWND window, const char* template_name) {
  char text[kDialogTextSize];
  if (GetWindowTextA(window, text, sizeof text) <= 0) return;
  Translate(text, text, sizeof text, template_name, '$');
  SetWindowTextA(window, text);
}

// The client area is scaled while the frame keeps its size. For example, a 300x200 client area
// with 150*100 becomes 450x200 plus the frame.
void LocalizeDialog(HWND dialog, const char* template_name) {
  int horizontal = 100, vertical = 100;
  const bool scaled = GetDialogScale(template_name, &horizontal, &vertical);
  RECT window_rect, client_rect;
  GetWindowRect(dialog, &window_rect);
  GetClientRect(dialog, &client_rect);
  const int client_width = client_rect.right - client_rect.left;
  const int client_height = client_rect.bottom - client_rect.top;
  const int frame_width = window_rect.right - window_rect.left + 1 - client_width;
  int frame_height = window_rect.bottom - window_rect.top + 1 - client_height;
  // SWP_NOMOVE keeps the top-left corner, so window_rect, taken before the resize, stays the
  // origin for the children's screen coordinates.
  if (scaled)
    SetWindowPos(dialog, nullptr, 0, 0, client_width * horizontal / 100 + frame_width,
                 client_height * vertical / 100 + frame_height, SWP_NOMOVE | SWP_NOZORDER);

  TranslateWindowText(dialog, template_name);
  // Taking away the dialog frame makes each child's y offset relative to the client area.
  frame_height -= GetSystemMetrics(SM_CYDLGFRAME);

  HWND first = GetWindow(dialog, GW_CHILD);
  HWND child = first;
  // The walk stops at the end of the chain, after kMaxChildren windows, or when the chain comes
  // back to the first child.
  for (int count = 0; child != nullptr && count < kMaxChildren; ++count) {
    TranslateWindowText(child, template_name);
    if (scaled) {
      RECT rect;
      GetWindowRect(child, &rect);
      int x = (rect.left - window_rect.left - frame_width / 2) * horizontal / 100;
      int y = (rect.top - window_rect.top - frame_height) * vertical / 100;
      // The +1 scales the inclusive size. For example, a child 100 wide at 150% gets
      // (100+1)*150/100 = 151.
      int width = (rect.right - rect.left + 1) * horizontal / 100;
      int height = (rect.bottom - rect.top + 1) * vertical / 100;
      SetWindowPos(child, nullptr, x, y, width, height, SWP_NOZORDER);
    }
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first) break;
  }
}

}  // namespace

// The dialog's own entry is found by translating an empty text under its template name. With no
// '*', both values stay 100 and the result is false. For example, "120*100" gives true and
// "100*100" gives false.
bool GetDialogScale(const char* template_name, int* horizontal, int* vertical) {
  *horizontal = 100;
  *vertical = 100;
  char entry[kDialogTextSize];
  Translate("", entry, sizeof entry, template_name, '$');
  const char* star = StrFindByte(entry, '*');
  if (star == nullptr) return false;
  *horizontal = ScalePercent(entry);
  *vertical = ScalePercent(star + 1);
  return *horizontal != 100 || *vertical != 100;
}

void LocalizeDialogMessage(HWND window, UINT message, WPARAM, LPARAM, const char* template_name) {
  // WM_SETFONT comes during creation, before WM_INITDIALOG, so the right-to-left style is set
  // before the texts and positions are handled.
  if (message == WM_SETFONT && MessageTable.RightToLeft)
    SetWindowLongA(window, GWL_EXSTYLE, GetWindowLongA(window, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
  else if (message == WM_INITDIALOG)
    LocalizeDialog(window, template_name);
}
