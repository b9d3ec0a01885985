// Mask matching for entry selection. Masks come from our own callers; names come from
// archives but are bounded to 1023 bytes by the reader before they arrive here.
#include "extract/name_matching.h"

#include "platform/paths.h"
#include "platform/strings.h"

namespace {

// The length excludes the terminating zero, through sizeof minus one.
constexpr char kReservedPrefix[] = "__qel_";
constexpr size_t kReservedPrefixLength = sizeof kReservedPrefix - 1;

// One character each, through the locale-aware comparison the whole-text tests use.
bool SameCharNoCase(const char* a, const char* b) { return StrCompareNoCaseN(a, b, 1) == 0; }

bool HasWildcard(const char* text) { return StrFindAny(text, "*?") != nullptr; }

}  // namespace

// Literals and '?' advance both strings in place; a '*' recurses on each remaining suffix of the
// text.
bool WildcardMatch(const char* pattern, const char* text) {
  for (;;) {
    const char p = *pattern;
    if (p == 0) return *text == 0;
    if (p == '?') {
      if (*text == 0) return false;
      pattern++;
      text++;
      continue;
    }
    if (p == '*') {
      // A trailing '*' matches whatever is left, including nothing.
      if (pattern[1] == 0) return true;
      if (pattern[1] == '.') {
        if (pattern[2] == '*' && pattern[3] == 0) return true;
        const char* dot = StrFindByte(text, '.');
        // "*." matches a text with no dot or with only a final dot: "readme" and "readme." match,
        // "a.b" does not.
        if (pattern[2] == 0) return dot == nullptr || dot[1] == 0;
        if (dot != nullptr) {
          text = dot;
          // Fast path: a literal extension against a text with one remaining dot is a plain
          // comparison. "*.txt" on "a.b.txt" has a second dot, so it falls through to the suffix
          // loop, which matches at the last dot.
          if (!HasWildcard(pattern + 1) && StrFindByte(dot + 1, '.') == nullptr)
            return StrCompareNoCase(pattern + 2, dot + 1) == 0;
        }
      }
      for (const char* from = text; *from != 0; from++)
        if (WildcardMatch(pattern + 1, from)) return true;
      return false;
    }
    // A pattern '.' at the end of the text is skipped, so "a." matches "a".
    if (p == '.' && *text == 0) {
      pattern++;
      continue;
    }
    if (*text == 0 || !SameCharNoCase(pattern, text)) return false;
    pattern++;
    text++;
  }
}

// A mask that is a leading part of the name, ending at a separator or at the name's end, selects
// it: "docs" matches "docs\a.txt".
bool MatchName(const char* mask, const char* name) {
  const size_t mask_length = StrLen(mask);
  if (StrLen(name) >= mask_length && StrCompareNoCaseN(mask, name, mask_length) == 0 &&
      (name[mask_length] == 0 || IsPathSeparator(name[mask_length])))
    return true;

  char mask_folder[MAX_NAME_UNITS];
  char name_folder[MAX_NAME_UNITS];
  DirectoryPart(mask, mask_folder);
  DirectoryPart(name, name_folder);
  // A mask equal to the name's folder part selects the name.
  if (StrCompareNoCase(mask, name_folder) == 0) return true;
  if (HasWildcard(mask_folder)) return WildcardMatch(mask, name);
  // With a wildcard, the name's folder must begin with the mask's folder, so subfolders are
  // included; a mask without a folder part accepts any folder.
  if (HasWildcard(mask)) {
    const size_t folder_length = StrLen(mask_folder);
    if (folder_length != 0 &&
        (StrLen(name_folder) < folder_length || StrCompareNoCaseN(mask_folder, name_folder, folder_length) != 0))
      return false;
  } else if (StrCompareNoCase(mask_folder, name_folder) != 0) {
    return false;
  }
  // Names whose last part starts with the reserved prefix are refused here, after the folder
  // tests.
  const char* name_part = NamePart(name);
  if (StrLen(name_part) >= kReservedPrefixLength &&
      StrCompareNoCaseN(name_part, kReservedPrefix, kReservedPrefixLength) == 0)
    return false;
  return WildcardMatch(NamePart(mask), name_part);
}
