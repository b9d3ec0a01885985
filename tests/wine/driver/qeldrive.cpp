// Dialog driver for the GUI tests: finds a top-level window by its caption and reads,
// types into or presses its controls from a second process on the same display.
//   qeldrive wait CAPTION [TIMEOUT_MS]      exit 0 once the window exists
//   qeldrive gone CAPTION [TIMEOUT_MS]      exit 0 once it no longer exists
//   qeldrive text CAPTION ID                print the control's text (ID 0: the caption)
//   qeldrive enabled CAPTION ID             print 1 or 0
//   qeldrive size CAPTION ID                print the client width and height in pixels
//   qeldrive mirrored CAPTION ID            print 1 when laid out right to left, else 0
//   qeldrive type CAPTION ID TEXT           replace the control's text
//   qeldrive click CAPTION ID [FILE ID2]    press a button (BM_CLICK, not waited for);
//                                           with FILE and ID2, press ID2 once FILE exists
//   qeldrive list                           print every visible top-level caption
// Every command fails (exit 1) with a message when the window or control is missing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr DWORD kDefaultTimeoutMs = 30000;
constexpr DWORD kPollMs = 100;

HWND FindByCaption(const char* caption) { return FindWindowA(nullptr, caption); }

HWND WaitForWindow(const char* caption, DWORD timeout_ms, bool want_present) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND window = FindByCaption(caption);
    if ((window != nullptr) == want_present) return window != nullptr ? window : HWND(1);
    if (GetTickCount() - start > timeout_ms) return nullptr;
    Sleep(kPollMs);
  }
}

bool WaitForFile(const char* path) {
  constexpr DWORD kFileTimeoutMs = 60000;
  DWORD start = GetTickCount();
  while (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount() - start > kFileTimeoutMs) return false;
    Sleep(1);
  }
  return true;
}

int Fail(const char* what, const char* detail) {
  std::fprintf(stderr, "qeldrive: %s: %s\n", what, detail);
  return 1;
}

HWND Control(HWND window, int id) { return id == 0 ? window : GetDlgItem(window, id); }

std::string ReadText(HWND control) {
  // WM_GETTEXT is carried across processes by the system; the length first, then the text.
  DWORD_PTR length = 0;
  SendMessageTimeoutA(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(control, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG, 5000,
                      &copied);
  text.resize(copied);
  return text;
}

BOOL CALLBACK PrintCaption(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  char caption[512];
  if (GetWindowTextA(window, caption, sizeof caption) > 0) std::printf("%s\n", caption);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage", "qeldrive wait|gone|text|enabled|size|mirrored|type|click|list ...");
  std::string command = argv[1];
  if (command == "list") {
    EnumWindows(PrintCaption, 0);
    return 0;
  }
  if (argc < 3) return Fail(argv[1], "caption missing");
  const char* caption = argv[2];

  if (command == "wait" || command == "gone") {
    DWORD timeout = argc > 3 ? static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)) : kDefaultTimeoutMs;
    if (WaitForWindow(caption, timeout, command == "wait") == nullptr)
      return Fail(command == "wait" ? "window did not appear" : "window did not close", caption);
    return 0;
  }

  HWND window = FindByCaption(caption);
  if (window == nullptr) return Fail("no window", caption);
  if (argc < 4) return Fail(argv[1], "control id missing");
  HWND control = Control(window, std::atoi(argv[3]));
  if (control == nullptr) return Fail("no control", argv[3]);

  if (command == "text") {
    std::printf("%s\n", ReadText(control).c_str());
    return 0;
  }
  if (command == "enabled") {
    std::printf("%d\n", IsWindowEnabled(control) ? 1 : 0);
    return 0;
  }
  if (command == "mirrored") {
    std::printf("%d\n", (GetWindowLongA(control, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0 ? 1 : 0);
    return 0;
  }
  if (command == "size") {
    RECT client;
    GetClientRect(control, &client);
    std::printf("%ld %ld\n", client.right - client.left, client.bottom - client.top);
    return 0;
  }
  if (command == "type") {
    if (argc < 5) return Fail("type", "text missing");
    DWORD_PTR result = 0;
    SendMessageTimeoutA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]), SMTO_ABORTIFHUNG, 5000, &result);
    return 0;
  }
  if (command == "click") {
    // Not waited for: the handler may run a whole extraction or a modal dialog.
    SendNotifyMessageA(control, BM_CLICK, 0, 0);
    if (argc < 6) return 0;
    // The second press lands while the first one's handler is still at work: the file
    // it waits for is one that handler creates (a timed pause would race a fast machine).
    if (!WaitForFile(argv[4])) return Fail("file did not appear", argv[4]);
    HWND second = GetDlgItem(window, std::atoi(argv[5]));
    if (second == nullptr) return Fail("no control", argv[5]);
    SendNotifyMessageA(second, BM_CLICK, 0, 0);
    return 0;
  }
  return Fail("unknown command", argv[1]);
}
