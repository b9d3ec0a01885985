// Neutralising archive entry names before they reach the file system: whatever an
// archive says, the result is a relative path below the destination that names no
// device, no drive, no stream and no parent folder.
#include <type_traits>

#include "platform/paths.h"
#include "platform/strings.h"

namespace {

template <typename Char>
Char AsciiUpper(Char c) {
  return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

// Windows takes the superscripts one to three (0xB9, 0xB2, 0xB3 in code page 1252 and in
// UTF-16) for device digits as well, so COM\xB9 names a port like COM1.
template <typename Char>
bool IsDeviceDigit(Char c) {
  const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
  return (unit >= '1' && unit <= '9') || unit == 0xB9 || unit == 0xB2 || unit == 0xB3;
}

// One component: from `component` to the terminator or the next separator.
template <typename Char>
bool IsReservedDevice(const Char* component) {
  // The name Windows resolves: up to the first dot, without trailing blanks.
  size_t length = 0;
  while (component[length] != 0 && component[length] != '.' && !IsPathSeparator(component[length])) length++;
  while (length > 0 && component[length - 1] == ' ') length--;
  if (length != 3 && length != 4) return false;
  Char upper[3];
  for (size_t i = 0; i < 3; i++) upper[i] = AsciiUpper(component[i]);
  auto is = [&](const char* word) { return upper[0] == word[0] && upper[1] == word[1] && upper[2] == word[2]; };
  if (length == 3) return is("CON") || is("PRN") || is("AUX") || is("NUL");
  return (is("COM") || is("LPT")) && IsDeviceDigit(component[3]);
}

// Narrow names step over double-byte characters, whose trail byte may look like a
// backslash or a colon.
const char* NextUnit(const char* p) { return DbcsTable.DbcsMode ? NextCharPtr(p) : p + 1; }
const char16_t* NextUnit(const char16_t* p) { return p + 1; }

char* SafeRelative(char* name) { return SafeRelativePath(name, nullptr); }
char16_t* SafeRelative(char16_t* name) { return SafeRelativePathW(name, nullptr); }

template <typename Char>
bool OnlyDotsAndBlanks(const Char* begin, const Char* end) {
  for (const Char* p = begin; p < end; p++)
    if (*p != '.' && *p != ' ') return false;
  return true;
}

template <typename Char>
bool MakeSafe(Char* name, size_t capacity) {
  if (capacity == 0) return false;
  const Char* source = SafeRelative(name);
  Char out[MAX_NAME_UNITS];
  // Never write more than the caller's buffer or our own can take.
  size_t limit = capacity < MAX_NAME_UNITS ? capacity : MAX_NAME_UNITS;
  size_t used = 0;
  bool complete = true;
  auto put = [&](Char c) {
    if (used + 1 >= limit) {
      complete = false;
      return;
    }
    out[used++] = c;
  };
  const Char* p = source;
  while (*p != 0 && complete) {
    Char separator = 0;
    while (IsPathSeparator(*p)) separator = *p++;
    const Char* begin = p;
    while (*p != 0 && !IsPathSeparator(*p)) p = NextUnit(p);
    if (OnlyDotsAndBlanks(begin, p)) continue;  // ".", "..", "...", ". ." resolve upwards
    if (used > 0) put(separator != 0 ? separator : Char('\\'));
    if (IsReservedDevice(begin)) put(Char('_'));
    for (const Char* c = begin; c < p; c++) put(*c == ':' ? Char('_') : *c);
  }
  out[used] = 0;
  for (size_t i = 0; i <= used; i++) name[i] = out[i];
  return complete && used > 0;
}

}  // namespace

bool IsReservedDeviceName(const char* component) { return IsReservedDevice(component); }

bool IsReservedDeviceNameW(const char16_t* component) { return IsReservedDevice(component); }

bool MakeSafeEntryName(char* name, size_t capacity) { return MakeSafe(name, capacity); }

bool MakeSafeEntryNameW(char16_t* name, size_t capacityUnits) { return MakeSafe(name, capacityUnits); }
