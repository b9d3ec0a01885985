// Path and name helpers of the narrow and wide name forms. Narrow walkers step by
// characters (NextCharPtr) when the ANSI code page is a double-byte one, so a trail byte
// is never taken for a separator, a dot or a bad character.
#include "platform/paths.h"

#include "platform/strings.h"

namespace {

// The step is one byte, or one whole character in DBCS mode, so a trail byte is never examined on
// its own.
const char* NextChar(const char* p) { return DbcsTable.DbcsMode ? NextCharPtr(p) : p + 1; }

bool IsSingleByteChar(const char* p) {
  return !DbcsTable.DbcsMode || !DbcsTable.LeadByte[static_cast<unsigned char>(*p)];
}

}  // namespace

bool IsPathSeparator(int c) { return c == '\\' || c == '/'; }

bool IsDriveSeparator(int c) { return c == ':'; }

// The result is the part after the last separator, or after a leading drive "X:" whose first byte
// is a single-byte character. For example, "C:\dir\a.txt" gives "a.txt", "C:a.txt" gives "a.txt",
// and "a.txt" gives the whole string.
const char* NamePart(const char* path) {
  const char* afterSeparator = nullptr;
  for (const char* p = path; *p != 0; p = NextChar(p))
    if (IsPathSeparator(*p)) afterSeparator = p + 1;
  if (afterSeparator != nullptr) return afterSeparator;
  if (path[0] != 0 && path[1] == ':' && IsSingleByteChar(path)) return path + 2;
  return path;
}

const char16_t* NamePartW(const char16_t* path) {
  size_t length = WStrLen(path);
  for (size_t i = length; i > 0; i--)
    if (IsPathSeparator(path[i - 1])) return path + i;
  if (path[0] != 0 && path[1] == u':') return path + 2;
  return path;
}

// This returns the start of the last character, which is the lead byte of a double-byte one. For
// an empty string it returns s, so the character read there is 0.
const char* LastCharPtr(const char* s) {
  const char* last = s;
  for (const char* p = s; *p != 0; p = NextChar(p)) last = p;
  return last;
}

// The trailing separator is kept. MemMoveBlock lets dest overlap path, and the length is capped to
// fit dest.
void DirectoryPart(const char* path, char* dest) {
  size_t length = static_cast<size_t>(NamePart(path) - path);
  if (length >= MAX_NAME_UNITS) length = MAX_NAME_UNITS - 1;
  MemMoveBlock(dest, path, length);
  dest[length] = 0;
}

// The separator before the name is dropped as well, unless it belongs to the root. For example,
// "C:\d\a" gives "C:\d", "C:\a" gives "C:\", "\a" gives "\", and "d\a" gives "d".
void StripNamePart(char* path) {
  char* name = NamePart(path);
  if (name - path >= 2 && (path[1] != ':' || name - path >= 4)) name--;
  *name = 0;
}

// Nothing changes when the path already ends in a backslash, or when there is no room for both the
// separator and the terminator. An empty path becomes "\".
void AppendBackslash(char* path, size_t size) {
  size_t length = StrLen(path);
  if (length > 0 && *LastCharPtr(path) == '\\') return;
  if (length + 1 >= size) return;
  path[length] = '\\';
  path[length + 1] = 0;
}

// Only dots in the name part count, so "dir.x\file" has none. The pointer returned is to the last
// dot.
const char* ExtensionPtr(const char* name) {
  const char* dot = nullptr;
  for (const char* p = NamePart(name); *p != 0; p = NextChar(p))
    if (*p == '.') dot = p;
  return dot;
}

// The extension is given without its dot and is compared ignoring case.
bool HasExtension(const char* name, const char* extension) {
  const char* dot = ExtensionPtr(name);
  return dot != nullptr && StrCompareNoCase(dot + 1, extension) == 0;
}

// A non-empty wide name decides alone, and the narrow one is then ignored.
bool HasWildcards(const char* name, const char16_t* nameW) {
  if (nameW != nullptr && nameW[0] != 0) return WStrFindAny(nameW, u"*?") != nullptr;
  return name != nullptr && StrFindAny(name, "*?") != nullptr;
}

namespace {

// SafeRelativePath over either unit type; single units are compared throughout.
template <typename Char>
Char* SafeRelative(Char* path) {
  // First, everything up to and including the last "\..\" (either slash) is dropped. Then,
  // repeatedly, a drive prefix, a "\\server\share\" prefix and runs of separators and dots ending
  // in a separator are stripped. For example, "C:\x\..\..\y" gives "y" and "C:\.\a" gives "a".
  Char* start = path;
  for (Char* p = path; *p != 0; p++)
    if (IsPathSeparator(p[0]) && p[1] == '.' && p[2] == '.' && IsPathSeparator(p[3])) start = p + 4;
  while (*start != 0) {
    Char* p = start;
    if (p[1] == ':') p += 2;  // p[0] is not the terminator here, so p[1] is readable
    if (p[0] == '\\' && p[1] == '\\') {
      Char* serverEnd = p + 2;
      while (*serverEnd != 0 && *serverEnd != '\\') serverEnd++;
      if (*serverEnd != 0) {
        Char* shareEnd = serverEnd + 1;
        while (*shareEnd != 0 && *shareEnd != '\\') shareEnd++;
        if (*shareEnd != 0) p = shareEnd + 1;
      }
    }
    Char* afterRun = p;
    // A run that does not end in a separator, such as the dot of ".name", is left in place.
    for (Char* q = p; IsPathSeparator(*q) || *q == '.'; q++)
      if (IsPathSeparator(*q)) afterRun = q + 1;
    // The loop stops once a pass strips nothing.
    if (afterRun == start) break;
    start = afterRun;
  }
  // A bare ".." left at the end is dropped, which leaves an empty result.
  if (start[0] == '.' && start[1] == '.' && start[2] == 0) start += 2;
  return start;
}

template <typename Char>
void CopyResult(const Char* result, Char* dest) {
  // The result is copied through a temporary buffer because it may lie inside dest. It is
  // truncated to MAX_NAME_UNITS - 1 units.
  Char temp[MAX_NAME_UNITS];
  size_t i = 0;
  for (; i < MAX_NAME_UNITS - 1 && result[i] != 0; i++) temp[i] = result[i];
  temp[i] = 0;
  for (size_t k = 0; k <= i; k++) dest[k] = temp[k];
}

}  // namespace

// The pointer returned points into path itself, and dest receives a copy only when it is given.
char* SafeRelativePath(char* path, char* dest) {
  char* result = SafeRelative(path);
  if (dest != nullptr) CopyResult(result, dest);
  return result;
}

char16_t* SafeRelativePathW(char16_t* path, char16_t* dest) {
  char16_t* result = SafeRelative(path);
  if (dest != nullptr) CopyResult(result, dest);
  return result;
}

bool NameIsAcceptable(const char* name) {
  // A colon is rejected from the third byte on, so a drive colon in the second byte passes. An
  // empty name is rejected too.
  if (name[0] != 0 && name[1] != 0 && StrFindByte(name + 2, ':') != nullptr) return false;
  for (const char* p = name; *p != 0; p = NextChar(p))
    if (static_cast<unsigned char>(*p) < 0x20) return false;
  return name[0] != 0 && StrFindAny(name, "?*<>|\"") == nullptr;
}

// The extended set adds <>|" and control bytes. A colon is replaced from the third byte on in both
// modes. For example, "ab:c?" gives "ab_c_".
void ReplaceBadChars(char* name, bool extended) {
  const char* bad = extended ? "?*<>|\"" : "?*";
  for (char* p = name; *p != 0; p = const_cast<char*>(NextChar(p))) {
    if (!IsSingleByteChar(p)) continue;  // a double-byte character is never a bad one
    bool control = extended && static_cast<unsigned char>(*p) < 0x20;
    if (control || StrFindByte(bad, *p) != nullptr || (*p == ':' && p - name >= 2)) *p = '_';
  }
}

// The conversion is done in place when dest is null or the same as src. When the string does not
// fit, dest is set empty and returned. The offsets into out match src because the copy is
// identical.
char* ForwardToBackSlashes(char* src, char* dest, size_t size) {
  char* out = src;
  if (dest != nullptr && dest != src) {
    if (StrLen(src) >= size) {
      if (size > 0) dest[0] = 0;
      return dest;
    }
    StrCopy(dest, src);
    out = dest;
  }
  for (const char* p = src; *p != 0; p = NextChar(p))
    if (*p == '/') out[p - src] = '\\';
  return out;
}

bool StartsWithDrive(const char* path) {
  // UpperOemChar lets a lowercase drive letter pass.
  int upper = UpperOemChar(static_cast<unsigned char>(path[0]));
  return upper >= 'A' && upper <= 'Z' && path[1] == ':';
}

// The drive letter keeps its case, as in "c:\x" giving "c:\". A UNC path gives "\\srv\share\" when
// a backslash follows the share, and the whole path otherwise. A bare "\\srv" and any other path
// give an empty result.
void RootOf(const char* path, char* dest) {
  dest[0] = 0;
  if (StartsWithDrive(path)) {
    FormatText(dest, "%c:\\", path[0]);
    return;
  }
  if (path[0] != '\\' || path[1] != '\\') return;
  const char* serverEnd = StrFindByte(path + 2, '\\');
  if (serverEnd == nullptr) return;
  const char* shareEnd = StrFindByte(serverEnd + 1, '\\');
  size_t length = shareEnd != nullptr ? static_cast<size_t>(shareEnd - path + 1) : StrLen(path);
  if (length >= MAX_NAME_UNITS) length = MAX_NAME_UNITS - 1;
  MemCopyBlock(dest, path, length);
  dest[length] = 0;
}

// The number after the last ';' is taken from the narrow name, and the wide name's number is used
// only when that gives 0. For example, "a.txt;3" gives 3, and with truncate the name becomes
// "a.txt".
uint32_t SplitVersionSuffix(char* name, char16_t* nameW, bool truncate) {
  uint32_t version = 0;
  char* semicolon = nullptr;
  for (char* p = name; *p != 0; p = const_cast<char*>(NextChar(p)))
    if (*p == ';') semicolon = p;
  if (semicolon != nullptr) {
    version = StrToNumber(semicolon + 1);
    if (truncate) *semicolon = 0;
  }
  if (nameW != nullptr) {
    char16_t* semicolonW = WStrFindLast(nameW, u';');
    if (semicolonW != nullptr) {
      if (version == 0) version = WStrToNumber(semicolonW + 1);
      if (truncate) *semicolonW = 0;
    }
  }
  return version;
}
