// Code pages through the system's conversion calls: the ANSI and OEM code pages of the
// running system, its lead-byte table and its locale-aware comparison.
#include <windows.h>

#include "platform/memory.h"
#include "platform/strings.h"
#include "platform/win32/wide_or_narrow.h"

// The direct call's count includes the terminator, so any positive result means the whole text
// fit.
bool AnsiToWide(const char* src, char16_t* dest, size_t limitUnits) {
  if (limitUnits == 0) return false;
  int limit = static_cast<int>(limitUnits);
  if (MultiByteToWideChar(CP_ACP, 0, src, -1, AsWide(dest), limit) > 0) return true;
  // dest is terminated before any later return. The call without a buffer asks for the full
  // length; e.g. limit 4 and a text needing 7 units keeps the first three units and a terminator,
  // and still returns false.
  dest[0] = 0;
  int needed = MultiByteToWideChar(CP_ACP, 0, src, -1, nullptr, 0);
  if (needed <= 0) return false;
  // Too long: convert the whole text aside and keep what fits, terminated.
  wchar_t* whole = static_cast<wchar_t*>(MemAlloc(static_cast<size_t>(needed) * sizeof(wchar_t)));
  if (whole == nullptr) return false;
  MultiByteToWideChar(CP_ACP, 0, src, -1, whole, needed);
  MemCopyBlock(dest, whole, (limitUnits - 1) * sizeof(char16_t));
  dest[limitUnits - 1] = 0;
  MemFree(whole);
  return false;
}

// The same steps as AnsiToWide, counted in bytes.
bool WideToAnsi(const char16_t* src, char* dest, size_t limitBytes) {
  if (limitBytes == 0) return false;
  int limit = static_cast<int>(limitBytes);
  if (WideCharToMultiByte(CP_ACP, 0, AsWide(src), -1, dest, limit, nullptr, nullptr) > 0) return true;
  dest[0] = 0;
  int needed = WideCharToMultiByte(CP_ACP, 0, AsWide(src), -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return false;
  char* whole = static_cast<char*>(MemAlloc(static_cast<size_t>(needed)));
  if (whole == nullptr) return false;
  WideCharToMultiByte(CP_ACP, 0, AsWide(src), -1, whole, needed, nullptr, nullptr);
  MemCopyBlock(dest, whole, limitBytes - 1);
  dest[limitBytes - 1] = 0;
  MemFree(whole);
  return false;
}

void OemToAnsi(const char* src, char* dest) { OemToCharA(src, dest); }

void AnsiToOem(const char* src, char* dest) { CharToOemA(src, dest); }

int UpperOemChar(int c) {
  char ch = static_cast<char>(c);
  // The byte goes to ANSI in place, is upper-cased there, then goes back to OEM; the result is
  // 0..255.
  OemToCharBuffA(&ch, &ch, 1);
  // The single-character form: the character travels in the pointer's low word.
  LPSTR upper = CharUpperA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(ch))));
  ch = static_cast<char>(reinterpret_cast<uintptr_t>(upper) & 0xFF);
  CharToOemBuffA(&ch, &ch, 1);
  return static_cast<unsigned char>(ch);
}

void InitDbcsTable() {
  CPINFO info;
  // DbcsMode is set when the ANSI code page has characters longer than one byte; every call
  // rewrites all 256 lead-byte entries.
  DbcsTable.DbcsMode = GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
  for (int b = 0; b < 256; b++) DbcsTable.LeadByte[b] = IsDBCSLeadByte(static_cast<BYTE>(b)) ? 1 : 0;
}

namespace {

// LOCALE_USER_DEFAULT with NORM_IGNORECASE | SORT_STRINGSORT.
constexpr LCID kUserLocale = 0x400;
constexpr DWORD kCompareFlags = 0x1001;

}  // namespace

int StrCompareNoCase(const char* a, const char* b) {
  // CompareStringA returns 1, 2 or 3 for less, equal and greater, so subtracting 2 gives -1, 0 or
  // 1.
  return CompareStringA(kUserLocale, kCompareFlags, a, -1, b, -1) - 2;
}

int StrCompareNoCaseN(const char* a, const char* b, size_t n) {
  // strnlen caps each length at n, so at most n bytes of each text are compared, fewer when a
  // terminator comes first.
  int lengthA = static_cast<int>(strnlen(a, n));
  int lengthB = static_cast<int>(strnlen(b, n));
  return CompareStringA(kUserLocale, kCompareFlags, a, lengthA, b, lengthB) - 2;
}
