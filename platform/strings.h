// Byte and UTF-16 string primitives, code-page conversions and the double-byte lead-byte
// table. Narrow texts are in the ANSI code page (1252 on POSIX), OEM texts in the OEM code
// page (437 on POSIX). Every conversion terminates its destination, cutting when needed.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "format/compiler.h"

// ---- Byte strings (not aware of double-byte characters) ----
size_t StrLen(const char* s);
char* StrCopy(char* dest, const char* src);
char* StrAppend(char* dest, const char* src);
// Copies at most n bytes, stopping after a terminator; writes no terminator when n bytes
// were copied without one.
char* StrCopyN(char* dest, const char* src, size_t n);
// Copies src into a buffer of `size` bytes, always terminated, cut when needed.
// Returns false when the text had to be cut.
bool StrCopyBounded(char* dest, const char* src, size_t size);
int StrCompare(const char* a, const char* b);              // 0 equal, -1 different
int StrCompareN(const char* a, const char* b, size_t n);   // the same over at most n bytes
char* StrFindByte(const char* s, int c);                    // the terminator is never found
char* StrFindLastByte(const char* s, int c);
char* StrFindAny(const char* s, const char* set);
void MemFill(void* dest, int value, size_t n);
void MemCopyBlock(void* dest, const void* src, size_t n);   // forward copy
void MemMoveBlock(void* dest, const void* src, size_t n);   // overlap-safe
int MemCompareBlock(const void* a, const void* b, size_t n); // 0 equal, -1 different
// Formats into dest (at most kFormatLimit bytes with the terminator); returns the length.
constexpr size_t kFormatLimit = 1024;
int FormatText(char* dest, const char* format, ...) QEL_PRINTF_FORMAT(2, 3);
int FormatTextV(char* dest, const char* format, va_list args);
uint32_t StrToNumber(const char* s);  // decimal digits only; stops at the first other byte
bool IsDigit(int c);
// Locale-aware, case-insensitive comparison: -1, 0 or 1.
int StrCompareNoCase(const char* a, const char* b);
int StrCompareNoCaseN(const char* a, const char* b, size_t n);

// ---- UTF-16 strings ----
size_t WStrLen(const char16_t* s);
char16_t* WStrCopy(char16_t* dest, const char16_t* src);
char16_t* WStrCopyN(char16_t* dest, const char16_t* src, size_t n);
bool WStrCopyBounded(char16_t* dest, const char16_t* src, size_t units);
char16_t* WStrAppend(char16_t* dest, const char16_t* src);
char16_t* WStrFind(const char16_t* s, char16_t c);
char16_t* WStrFindLast(const char16_t* s, char16_t c);
char16_t* WStrFindAny(const char16_t* s, const char16_t* set);
int WStrCompare(const char16_t* a, const char16_t* b);  // 0 equal, -1 different
uint32_t WStrToNumber(const char16_t* s);
const char16_t* NullToEmptyW(const char16_t* s);

// ---- Character sets ----
// ANSI <-> UTF-16. The destination is always terminated; false when the conversion
// failed or had to be cut to fit `limit`. Characters the code page lacks become '?'.
bool AnsiToWide(const char* src, char16_t* dest, size_t limitUnits);
bool WideToAnsi(const char16_t* src, char* dest, size_t limitBytes);
// UTF-8 <-> UTF-16 (names on POSIX disks, the command line of `qel`). Invalid input
// sequences become U+FFFD; the destination is always terminated.
bool Utf8ToWide(const char* src, char16_t* dest, size_t limitUnits);
bool WideToUtf8(const char16_t* src, char* dest, size_t limitBytes);
// Up to n units as little-endian byte pairs (and back), stopping after a 0 unit.
void WideToBytes(const char16_t* src, uint8_t* dest, size_t n);
void BytesToWide(const uint8_t* src, char16_t* dest, size_t n);
// OEM <-> ANSI; dest may be src. <windows.h> has old macros of these two names; Windows
// code includes this header after it.
#ifdef OemToAnsi
#undef OemToAnsi
#endif
#ifdef AnsiToOem
#undef AnsiToOem
#endif
void OemToAnsi(const char* src, char* dest);
void AnsiToOem(const char* src, char* dest);
// OemToAnsi into one process-wide buffer of kOemSharedSize bytes (cut to fit); the next
// call overwrites it.
constexpr size_t kOemSharedSize = 1024;
const char* OemToAnsiShared(const char* src);
// Upper-cases one OEM character (through ANSI and back).
int UpperOemChar(int c);

// ---- Double-byte code pages ----
struct DbcsTableRecord {
  uint8_t LeadByte[256];  // 1 for each lead byte of the ANSI code page
  uint8_t DbcsMode;       // the ANSI code page has characters longer than one byte
};
extern DbcsTableRecord DbcsTable;
void InitDbcsTable();
// Next character: two bytes on from a lead byte (unless the trail is the terminator,
// so a walker never steps over the end of a malformed string), else one.
const char* NextCharPtr(const char* p);
inline char* NextCharPtr(char* p) { return const_cast<char*>(NextCharPtr(static_cast<const char*>(p))); }
char* FindCharDbcs(const char* s, int c);
char* FindLastCharDbcs(const char* s, int c);
