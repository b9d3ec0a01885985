// Path and name helpers: taking names apart, recognising drives, UNC roots, extensions,
// wildcards and version suffixes, and making archive entry names safe before they touch
// the disk. Narrow helpers walk double-byte characters when the code page has them.
#pragma once
#include <cstddef>
#include <cstdint>

// Name buffers hold this many bytes (narrow) or UTF-16 units (wide), terminator included.
constexpr size_t MAX_NAME_UNITS = 1024;

bool IsPathSeparator(int c);   // backslash or slash
bool IsDriveSeparator(int c);  // colon

const char* NamePart(const char* path);
inline char* NamePart(char* path) { return const_cast<char*>(NamePart(static_cast<const char*>(path))); }
const char16_t* NamePartW(const char16_t* path);
inline char16_t* NamePartW(char16_t* path) {
  return const_cast<char16_t*>(NamePartW(static_cast<const char16_t*>(path)));
}
const char* LastCharPtr(const char* s);
// Everything before the name part, separator included; dest holds MAX_NAME_UNITS bytes.
void DirectoryPart(const char* path, char* dest);
// C:\dir\file -> C:\dir, C:\file -> C:\, \file -> \, dir\file -> dir, file -> "".
void StripNamePart(char* path);
// Appends a backslash unless the path ends with one (an empty path becomes "\"); nothing
// happens when it would not fit `size` bytes.
void AppendBackslash(char* path, size_t size);
const char* ExtensionPtr(const char* name);  // last dot of the name part, or null
bool HasExtension(const char* name, const char* extension);  // extension without the dot
bool HasWildcards(const char* name, const char16_t* nameW);

// Strips drive prefixes, UNC and device roots, leading separators and dot-dot components
// from the front of an archive name. Returns a pointer into path; with dest the result is
// also copied there (at most MAX_NAME_UNITS - 1 bytes; dest may be path).
char* SafeRelativePath(char* path, char* dest);
char16_t* SafeRelativePathW(char16_t* path, char16_t* dest);

// The whole neutralisation of an entry name, run before any file is opened for it:
// SafeRelativePath, then per component: components made only of dots and blanks are
// dropped (Windows would resolve them to the parent), a colon becomes '_' (no drive or
// stream syntax), and a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, the
// digits also as superscripts one to three, with or without extension or trailing
// dots/blanks) gets a '_' in front. Works in place in a buffer of `capacity` bytes
// (units); returns false when nothing usable is left (the name is then empty) or a
// grown name had to be cut.
bool MakeSafeEntryName(char* name, size_t capacity);
bool MakeSafeEntryNameW(char16_t* name, size_t capacityUnits);
// Whether one path component (up to its end or the next separator) names a device.
bool IsReservedDeviceName(const char* component);
bool IsReservedDeviceNameW(const char16_t* component);

// False for a colon at position 2 or later, a control character, an empty name, or any
// of ? * < > | and the double quote.
bool NameIsAcceptable(const char* name);
// ? and * become '_' (extended: also < > | " and control characters); a colon at byte
// position 2 or later becomes '_' in both modes.
void ReplaceBadChars(char* name, bool extended);
// Slashes become backslashes. With a separate dest of `size` bytes the source is copied
// first (dest is made empty when it does not fit). Returns the converted text.
char* ForwardToBackSlashes(char* src, char* dest, size_t size);
bool StartsWithDrive(const char* path);
// "X:\" for a drive path, "\\server\share\" for a UNC path, else "" (dest: MAX_NAME_UNITS).
void RootOf(const char* path, char* dest);
// The number after the last ';' of the name (0 when none); truncate cuts the name there.
uint32_t SplitVersionSuffix(char* name, char16_t* nameW, bool truncate);
