// Byte and UTF-16 primitives, UTF-8 conversions and the double-byte walkers. Portable:
// the code-page conversions themselves live in the backends.
#include "platform/strings.h"

#include <cstdio>
#include <cstring>

size_t StrLen(const char* s) { return strlen(s); }

char* StrCopy(char* dest, const char* src) { return strcpy(dest, src); }

char* StrAppend(char* dest, const char* src) { return strcat(dest, src); }

// Stops after copying the terminator. Unlike strncpy it does not pad, and a source of n or more
// bytes leaves dest unterminated.
char* StrCopyN(char* dest, const char* src, size_t n) {
  for (size_t i = 0; i < n; i++) {
    dest[i] = src[i];
    if (src[i] == 0) break;
  }
  return dest;
}

// Copies at most size - 1 bytes and always terminates. It returns false when cut: size 4 with
// "abcdef" gives "abc" and false.
bool StrCopyBounded(char* dest, const char* src, size_t size) {
  if (size == 0) return false;
  size_t i = 0;
  for (; i + 1 < size && src[i] != 0; i++) dest[i] = src[i];
  dest[i] = 0;
  return src[i] == 0;
}

// Returns only 0 or -1, so these comparisons (also StrCompareN, MemCompareBlock and WStrCompare)
// test equality, never order.
int StrCompare(const char* a, const char* b) { return strcmp(a, b) == 0 ? 0 : -1; }

int StrCompareN(const char* a, const char* b, size_t n) { return strncmp(a, b, n) == 0 ? 0 : -1; }

char* StrFindByte(const char* s, int c) {
  // strchr would find the terminator for a zero byte; returning null makes a search for 0 mean
  // "not found".
  if ((c & 0xFF) == 0) return nullptr;
  return const_cast<char*>(strchr(s, c));
}

char* StrFindLastByte(const char* s, int c) {
  if ((c & 0xFF) == 0) return nullptr;
  return const_cast<char*>(strrchr(s, c));
}

char* StrFindAny(const char* s, const char* set) { return const_cast<char*>(strpbrk(s, set)); }

void MemFill(void* dest, int value, size_t n) { memset(dest, value, n); }

void MemCopyBlock(void* dest, const void* src, size_t n) { memcpy(dest, src, n); }

void MemMoveBlock(void* dest, const void* src, size_t n) { memmove(dest, src, n); }

int MemCompareBlock(const void* a, const void* b, size_t n) { return memcmp(a, b, n) == 0 ? 0 : -1; }

// dest must hold kFormatLimit bytes. An encoding error yields an empty string and 0.
int FormatTextV(char* dest, const char* format, va_list args) {
  int written = vsnprintf(dest, kFormatLimit, format, args);
  if (written < 0) {
    dest[0] = 0;
    return 0;
  }
  // Longer results are cut at the limit, like the system's formatter.
  return written < static_cast<int>(kFormatLimit) ? written : static_cast<int>(kFormatLimit - 1);
}

int FormatText(char* dest, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int length = FormatTextV(dest, format, args);
  va_end(args);
  return length;
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

uint32_t StrToNumber(const char* s) {
  uint32_t value = 0;
  // Stops at the first non-digit, so text starting with none gives 0. Larger numbers wrap modulo
  // 2^32.
  for (; IsDigit(static_cast<unsigned char>(*s)); s++) value = value * 10 + static_cast<uint32_t>(*s - '0');
  return value;
}

size_t WStrLen(const char16_t* s) {
  size_t n = 0;
  while (s[n] != 0) n++;
  return n;
}

char16_t* WStrCopy(char16_t* dest, const char16_t* src) {
  size_t i = 0;
  for (; src[i] != 0; i++) dest[i] = src[i];
  dest[i] = 0;
  return dest;
}

char16_t* WStrCopyN(char16_t* dest, const char16_t* src, size_t n) {
  for (size_t i = 0; i < n; i++) {
    dest[i] = src[i];
    if (src[i] == 0) break;
  }
  return dest;
}

// Same contract as StrCopyBounded, counted in UTF-16 units.
bool WStrCopyBounded(char16_t* dest, const char16_t* src, size_t units) {
  if (units == 0) return false;
  size_t i = 0;
  for (; i + 1 < units && src[i] != 0; i++) dest[i] = src[i];
  dest[i] = 0;
  return src[i] == 0;
}

char16_t* WStrAppend(char16_t* dest, const char16_t* src) {
  // dest must have room for both strings; nothing is checked.
  WStrCopy(dest + WStrLen(dest), src);
  return dest;
}

char16_t* WStrFind(const char16_t* s, char16_t c) {
  if (c == 0) return nullptr;
  for (; *s != 0; s++)
    if (*s == c) return const_cast<char16_t*>(s);
  return nullptr;
}

// Remembers the last match while walking; null for none or for 0.
char16_t* WStrFindLast(const char16_t* s, char16_t c) {
  const char16_t* found = nullptr;
  if (c == 0) return nullptr;
  for (; *s != 0; s++)
    if (*s == c) found = s;
  return const_cast<char16_t*>(found);
}

char16_t* WStrFindAny(const char16_t* s, const char16_t* set) {
  for (; *s != 0; s++)
    if (WStrFind(set, *s) != nullptr) return const_cast<char16_t*>(s);
  return nullptr;
}

int WStrCompare(const char16_t* a, const char16_t* b) {
  for (; *a != 0 && *a == *b; a++, b++) {
  }
  return *a == *b ? 0 : -1;
}

uint32_t WStrToNumber(const char16_t* s) {
  uint32_t value = 0;
  for (; *s >= u'0' && *s <= u'9'; s++) value = value * 10 + static_cast<uint32_t>(*s - u'0');
  return value;
}

const char16_t* NullToEmptyW(const char16_t* s) { return s != nullptr ? s : u""; }

// Writes little-endian byte pairs and stops after the terminator, leaving later bytes of dest
// untouched.
void WideToBytes(const char16_t* src, uint8_t* dest, size_t n) {
  for (size_t i = 0; i < n; i++) {
    dest[2 * i] = static_cast<uint8_t>(src[i] & 0xFF);
    dest[2 * i + 1] = static_cast<uint8_t>(src[i] >> 8);
    if (src[i] == 0) break;
  }
}

// Reads at most 2n bytes, little-endian, and stops after a decoded terminator.
void BytesToWide(const uint8_t* src, char16_t* dest, size_t n) {
  for (size_t i = 0; i < n; i++) {
    dest[i] = static_cast<char16_t>(src[2 * i] | (src[2 * i + 1] << 8));
    if (dest[i] == 0) break;
  }
}

// ---- UTF-8 ----

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at s (not at the terminator); advances s. Overlong forms,
// surrogates and values above U+10FFFF are invalid and give U+FFFD for their first byte.
char32_t DecodeUtf8(const unsigned char*& s) {
  unsigned char lead = *s++;
  if (lead < 0x80) return lead;
  int extra;
  char32_t value;
  char32_t minimum;
  // The lead byte's top bits give the count of continuation bytes. A stray continuation byte or
  // 0xF8 and above is invalid at once.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07, minimum = 0x10000;
  } else {
    return kReplacement;
  }
  const unsigned char* p = s;
  for (int i = 0; i < extra; i++, p++) {
    // The terminator fails this test, so a cut sequence never reads past the string.
    if ((*p & 0xC0) != 0x80) return kReplacement;  // also stops at the terminator
    value = (value << 6) | (*p & 0x3F);
  }
  // Example: C0 80 decodes to 0, below the 0x80 minimum, so this overlong form becomes U+FFFD.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
  // s moves past the continuation bytes only on success; after a failure just the lead byte is
  // consumed, and the next bytes are decoded again.
  s = p;
  return value;
}

}  // namespace

bool Utf8ToWide(const char* src, char16_t* dest, size_t limitUnits) {
  if (limitUnits == 0) return false;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  size_t out = 0;
  while (*s != 0) {
    char32_t c = DecodeUtf8(s);
    size_t need = c >= 0x10000 ? 2 : 1;
    // The terminator always keeps its unit. On overflow, dest holds the converted prefix,
    // terminated, and false is returned.
    if (out + need >= limitUnits) {
      dest[out] = 0;
      return false;
    }
    if (need == 2) {
      // U+1F600 minus 0x10000 is 0xF600, giving 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
      c -= 0x10000;
      dest[out++] = static_cast<char16_t>(0xD800 + (c >> 10));
      dest[out++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      dest[out++] = static_cast<char16_t>(c);
    }
  }
  dest[out] = 0;
  return true;
}

bool WideToUtf8(const char16_t* src, char* dest, size_t limitBytes) {
  if (limitBytes == 0) return false;
  size_t out = 0;
  for (size_t i = 0; src[i] != 0; i++) {
    char32_t c = src[i];
    // src[i + 1] is readable because src[i] is not the terminator.
    if (c >= 0xD800 && c <= 0xDBFF && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      i++;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // an unpaired surrogate has no UTF-8 form
    }
    unsigned char bytes[4];
    size_t n;
    if (c < 0x80) {
      bytes[0] = static_cast<unsigned char>(c), n = 1;
    } else if (c < 0x800) {
      bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6)), n = 2;
    } else if (c < 0x10000) {
      bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12)), n = 3;
    } else {
      bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18)), n = 4;
    }
    // Six bits per continuation byte, highest first. For U+00E9 the lead is 0xC0 | 3 = C3 and the
    // next is 0x80 | 0x29 = A9.
    for (size_t k = 1; k < n; k++) bytes[k] = static_cast<unsigned char>(0x80 | ((c >> (6 * (n - 1 - k))) & 0x3F));
    // A character is written whole or not at all, with room kept for the terminator.
    if (out + n >= limitBytes) {
      dest[out] = 0;
      return false;
    }
    for (size_t k = 0; k < n; k++) dest[out++] = static_cast<char>(bytes[k]);
  }
  dest[out] = 0;
  return true;
}

// ---- Double-byte code pages ----

DbcsTableRecord DbcsTable;

const char* NextCharPtr(const char* p) {
  // A lead byte before the terminator advances by one only, so walkers never step past the end.
  if (DbcsTable.LeadByte[static_cast<unsigned char>(*p)] && p[1] != 0) return p + 2;
  return p + 1;
}

char* FindCharDbcs(const char* s, int c) {
  // Only character starts are compared, so a trail byte equal to c is not reported.
  for (; *s != 0; s = NextCharPtr(s))
    if (*s == static_cast<char>(c)) return const_cast<char*>(s);
  return nullptr;
}

char* FindLastCharDbcs(const char* s, int c) {
  const char* found = nullptr;
  for (; *s != 0; s = NextCharPtr(s))
    if (*s == static_cast<char>(c)) found = s;
  return const_cast<char*>(found);
}

const char* OemToAnsiShared(const char* src) {
  // One static buffer is overwritten by each call. The source is copied into `local` first, so
  // passing the previous result back in works; input beyond kOemSharedSize - 1 bytes is cut.
  static char shared[kOemSharedSize];
  char local[kOemSharedSize];
  StrCopyBounded(local, src, sizeof local);
  OemToAnsi(local, shared);
  return shared;
}
