// Code-page conversions of the POSIX build over fixed tables (ANSI 1252, OEM 437); no
// system locale is consulted, so results are the same on every machine.
#include "platform/posix/code_page_tables.h"
#include "platform/strings.h"

namespace {

char16_t ByteToUnicode(const char16_t* high, unsigned char b) { return b < 0x80 ? b : high[b - 0x80]; }

// The byte of `c` in the code page, or -1 when the page lacks it.
int UnicodeToByte(const char16_t* high, char16_t c) {
  if (c < 0x80) return c;
  for (int i = 0; i < 128; i++)
    if (high[i] == c) return 0x80 + i;
  return -1;
}

void Recode(const char16_t* fromHigh, const char16_t* toHigh, const char* src, char* dest) {
  for (;; src++, dest++) {
    unsigned char b = static_cast<unsigned char>(*src);
    int mapped = UnicodeToByte(toHigh, ByteToUnicode(fromHigh, b));
    *dest = static_cast<char>(mapped < 0 ? '?' : mapped);
    if (b == 0) return;
  }
}

unsigned char UpperAnsiByte(unsigned char b) {
  if (b >= 'a' && b <= 'z') return static_cast<unsigned char>(b - 0x20);
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<unsigned char>(b - 0x20);
  switch (b) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return b;
  }
}

int CompareFolded(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; i++) {
    unsigned char x = UpperAnsiByte(static_cast<unsigned char>(a[i]));
    unsigned char y = UpperAnsiByte(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

}  // namespace

bool AnsiToWide(const char* src, char16_t* dest, size_t limitUnits) {
  if (limitUnits == 0) return false;
  size_t i = 0;
  for (; src[i] != 0; i++) {
    if (i + 1 >= limitUnits) {
      dest[i] = 0;
      return false;
    }
    dest[i] = ByteToUnicode(kCp1252High, static_cast<unsigned char>(src[i]));
  }
  dest[i] = 0;
  return true;
}

bool WideToAnsi(const char16_t* src, char* dest, size_t limitBytes) {
  if (limitBytes == 0) return false;
  size_t out = 0;
  for (size_t i = 0; src[i] != 0; i++) {
    if (out + 1 >= limitBytes) {
      dest[out] = 0;
      return false;
    }
    char16_t c = src[i];
    // A surrogate pair is one character the page lacks: one '?'.
    if (c >= 0xD800 && c <= 0xDBFF && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) i++;
    int mapped = UnicodeToByte(kCp1252High, c);
    dest[out++] = static_cast<char>(mapped < 0 ? '?' : mapped);
  }
  dest[out] = 0;
  return true;
}

void OemToAnsi(const char* src, char* dest) { Recode(kCp437High, kCp1252High, src, dest); }

void AnsiToOem(const char* src, char* dest) { Recode(kCp1252High, kCp437High, src, dest); }

int UpperOemChar(int c) {
  unsigned char oem = static_cast<unsigned char>(c);
  int ansi = UnicodeToByte(kCp1252High, ByteToUnicode(kCp437High, oem));
  if (ansi < 0) return oem;  // no ANSI form: nothing to upper-case
  unsigned char upper = UpperAnsiByte(static_cast<unsigned char>(ansi));
  int back = UnicodeToByte(kCp437High, ByteToUnicode(kCp1252High, upper));
  return back < 0 ? oem : back;
}

void InitDbcsTable() {
  // Code page 1252 has single-byte characters only.
  for (uint8_t& lead : DbcsTable.LeadByte) lead = 0;
  DbcsTable.DbcsMode = 0;
}

int StrCompareNoCase(const char* a, const char* b) { return CompareFolded(a, b, SIZE_MAX); }

int StrCompareNoCaseN(const char* a, const char* b, size_t n) { return CompareFolded(a, b, n); }
