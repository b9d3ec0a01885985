// Name-based file-system calls on POSIX. Only the read-only attribute has a POSIX form
// (the write bits); it is not applied to folders, where it would forbid creating files
// inside, which Windows allows.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/posix/attributes_posix.h"
#include "platform/posix/system_name.h"
#include "platform/posix/unix_time.h"
#include "platform/strings.h"

// Fails when the name cannot be converted or mkdir fails, with mkdir's errno left as the last
// error (an existing folder gives EEXIST). The 0777 mode is reduced by the process umask.
bool SysMakeDirectory(const char* name, const char16_t* nameW) {
  char path[kSystemNameSize];
  return PosixSystemName(name, nameW, path) && mkdir(path, 0777) == 0;
}

uint32_t SysGetAttributes(const char* name, const char16_t* nameW) {
  char path[kSystemNameSize];
  struct stat info {};
  // stat follows symbolic links, so a link reports the attributes of its target; a missing target
  // gives kInvalidAttributes.
  if (!PosixSystemName(name, nameW, path) || stat(path, &info) != 0) return kInvalidAttributes;
  return AttributesFromStat(info);
}

bool SysSetAttributes(const char* name, const char16_t* nameW, uint32_t attributes) {
  char path[kSystemNameSize];
  struct stat info {};
  if (!PosixSystemName(name, nameW, path) || stat(path, &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) return true;
  // Keeps the setuid, setgid and sticky bits with the permissions, so chmod changes only the write
  // bits.
  mode_t mode = info.st_mode & 07777;
  // Read-only clears every write bit; clearing it restores only the owner's. For example, 0664 set
  // read-only becomes 0444, and cleared again becomes 0644.
  if (attributes & kAttrReadOnly)
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  else
    mode |= S_IWUSR;
  return chmod(path, mode) == 0;
}

bool SysRemoveFile(const char* name, const char16_t* nameW) {
  char path[kSystemNameSize];
  return PosixSystemName(name, nameW, path) && unlink(path) == 0;
}

namespace {

// Appends one component to a backslash path, resolving "." and "..".
void AppendComponent(char* full, size_t& length, const char* component, size_t componentLength) {
  // Empty components (from doubled separators) and "." add nothing.
  if (componentLength == 0 || (componentLength == 1 && component[0] == '.')) return;
  if (componentLength == 2 && component[0] == '.' && component[1] == '.') {
    while (length > 0 && full[length - 1] != '\\') length--;
    if (length > 0) length--;  // the separator before the dropped component
    return;
  }
  // Each kept component brings its own leading backslash, so the result starts with one and never
  // ends with one.
  full[length++] = '\\';
  MemCopyBlock(full + length, component, componentLength);
  length += componentLength;
}

}  // namespace

bool SysFullPathName(const char* src, char* dest, uint32_t size) {
  // Built in a scratch buffer large enough for any combination of the two inputs.
  char work[3 * MAX_NAME_UNITS];
  char full[3 * MAX_NAME_UNITS + 2];
  size_t length = 0;
  // A relative source is resolved against the current directory. That directory is converted UTF-8
  // to UTF-16 to code page 1252, so characters the page lacks become '?'.
  if (!IsPathSeparator(src[0])) {
    char cwdUtf8[kSystemNameSize];
    char16_t cwdWide[MAX_NAME_UNITS];
    if (getcwd(cwdUtf8, sizeof cwdUtf8) == nullptr || !Utf8ToWide(cwdUtf8, cwdWide, MAX_NAME_UNITS) ||
        !WideToAnsi(cwdWide, work, MAX_NAME_UNITS))
      return false;
  } else {
    work[0] = 0;
  }
  size_t base = StrLen(work);
  // The two extra bytes are the joining separator and the terminator.
  if (base + StrLen(src) + 2 > sizeof work) return false;
  // An absolute source then begins with "/\"; the scan below skips runs of separators, so this
  // does no harm. Example: cwd "/home/u" and src "..\x" give "\home\x".
  work[base] = '/';
  StrCopy(work + base + 1, src);
  for (const char* p = work; *p != 0;) {
    while (IsPathSeparator(*p)) p++;
    const char* begin = p;
    while (*p != 0 && !IsPathSeparator(*p)) p++;
    AppendComponent(full, length, begin, static_cast<size_t>(p - begin));
  }
  // A source that resolves to the root (for example "\..") yields "\".
  if (length == 0) full[length++] = '\\';
  // `size` counts the terminator; when the result does not fit, dest is left untouched.
  if (length + 1 > size) return false;
  MemCopyBlock(dest, full, length);
  dest[length] = 0;
  return true;
}

// The creation time is ignored. A null time leaves that time unchanged. utimensat errors are
// dropped, and only the narrow name is used.
void SysSetDirectoryTimes(const char* name, const uint64_t*, const uint64_t* accessed, const uint64_t* modified) {
  char path[kSystemNameSize];
  if (!PosixSystemName(name, nullptr, path)) return;
  timespec times[2] = {FileTimeToTimespec(accessed), FileTimeToTimespec(modified)};
  utimensat(AT_FDCWD, path, times, 0);
}
