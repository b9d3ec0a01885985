// Shortcut text rules (see shortcut_target.h). The target text is script text: copies
// are bounded, and the existence test sees only prefixes cut inside a local buffer.
#include "script/shortcut_target.h"

#include "platform/paths.h"
#include "platform/strings.h"

namespace {

int UpperAscii(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

void CopyPrefix(char* dest, const char* src, size_t count, size_t size) {
  if (count >= size) count = size - 1;
  MemCopyBlock(dest, src, count);
  dest[count] = 0;
}

// An unquoted target that names no file: the last blank or slash before which an
// existing file is named splits it. After a blank the scan goes on behind the blanks.
void SplitAtLastExistingPrefix(const char* text, FileExistsFn exists, char* target, char* arguments, size_t size) {
  StrCopyBounded(target, text, size);
  arguments[0] = 0;
  char prefix[MAX_NAME_UNITS];
  const char* position = text;
  while (*position != 0) {
    if (*position != ' ' && *position != '/') {
      position = NextCharPtr(position);
      continue;
    }
    size_t length = static_cast<size_t>(position - text);
    CopyPrefix(prefix, text, length, sizeof prefix);
    const char* rest = position;
    if (*position == ' ') {
      while (*position == ' ') ++position;
      rest = position;
    } else {
      ++position;
    }
    if (length < sizeof prefix && exists(prefix)) {
      CopyPrefix(target, text, length, size);
      StrCopyBounded(arguments, rest, size);
    }
  }
}

}  // namespace

int ShortcutFolderId(const char* kind) {
  switch (UpperAscii(static_cast<unsigned char>(kind[0]))) {
    case 'P':
      return kFolderProgramMenu;
    case 'S':
      return kFolderStartMenu;
    case 'T':
      return kFolderStartup;
    default:
      return kFolderDesktop;
  }
}

void SplitShortcutTarget(const char* text, FileExistsFn exists, char* target, char* arguments, size_t size) {
  arguments[0] = 0;
  if (text[0] == '"') {
    const char* start = text + 1;
    const char* closing = start[0] != 0 ? FindCharDbcs(start + 1, '"') : nullptr;
    if (closing == nullptr) {
      StrCopyBounded(target, start, size);
      return;
    }
    CopyPrefix(target, start, static_cast<size_t>(closing - start), size);
    StrCopyBounded(arguments, closing + 1, size);
    return;
  }
  if (exists(text)) {
    StrCopyBounded(target, text, size);
    return;
  }
  SplitAtLastExistingPrefix(text, exists, target, arguments, size);
}

bool ShortcutLinkFile(const char* folder, const char* shortcut_name, const char* target_text, char* link,
                      size_t size) {
  const char* name = NamePart(shortcut_name[0] != 0 ? shortcut_name : target_text);
  const char* extension = HasExtension(name, "lnk") ? "" : ".lnk";
  if (StrLen(folder) + StrLen(name) + StrLen(extension) >= size) return false;
  StrCopy(link, folder);
  StrAppend(link, name);
  StrAppend(link, extension);
  return true;
}
