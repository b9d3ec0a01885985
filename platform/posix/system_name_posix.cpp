// Name conversion for every POSIX system call of the platform layer.
#include "platform/posix/system_name.h"

#include "platform/disk_file.h"
#include "platform/strings.h"

bool PosixSystemName(const char* name, const char16_t* nameW, char* out) {
  out[0] = 0;
  bool converted;
  // The wide name is used when NtMajorVersion is nonzero and the name is non-empty; otherwise the
  // narrow name is read as code page 1252.
  if (NtMajorVersion() != 0 && nameW != nullptr && nameW[0] != 0) {
    converted = WideToUtf8(nameW, out, kSystemNameSize);
  } else {
    if (name == nullptr) return false;
    char16_t wide[MAX_NAME_UNITS];
    converted = AnsiToWide(name, wide, MAX_NAME_UNITS) && WideToUtf8(wide, out, kSystemNameSize);
  }
  // A failed or truncated conversion, or an empty name, never reaches a system call.
  if (!converted || out[0] == 0) return false;
  // Replacing bytes after UTF-8 encoding is sound, since every byte of a multibyte sequence is
  // 0x80 or above.
  for (char* p = out; *p != 0; p++)
    if (*p == '\\') *p = '/';
  return true;
}
