// Volume-name arithmetic. Names come from our own file name or from the user; every edit
// stays inside the caller's buffer.
#include "archive/volume_names.h"

#include "platform/paths.h"
#include "platform/strings.h"

namespace {

void NextOldStyleName(char* extension) {
  // extension points at the dot; the number lives in the 2nd and 3rd characters after it.
  if (!IsDigit(extension[2]) || !IsDigit(extension[3])) {
    StrCopy(extension + 2, "00");
    return;
  }
  char* p = extension + StrLen(extension) - 1;
  for (;;) {
    if (p == extension + 1) {  // the carry reached the letter: .q99 becomes .r00
      (*p)++;
      return;
    }
    if (*p != '9') {
      (*p)++;
      return;
    }
    *p-- = '0';
  }
}

char* VolumeNumberEnd(char* name, size_t length) {
  char* p = name + length - 1;
  while (p > name && !IsDigit(*p)) p--;
  char* q = p;
  while (q > name && IsDigit(*q)) q--;
  // An earlier number after the first dot wins: name.part01of10.qel counts in "01".
  for (; q > name && *q != '.'; q--) {
    if (IsDigit(*q)) {
      const char* name_part = NamePart(name);
      for (const char* dot = name_part; dot < q; dot++)
        if (*dot == '.') {
          p = q;
          break;
        }
      break;
    }
  }
  return p;
}

void NextNewStyleName(char* name) {
  const size_t length = StrLen(name);
  if (length == 0) return;
  char* p = VolumeNumberEnd(name, length);
  (*p)++;
  while (*p == '9' + 1) {
    *p = '0';
    if (p == name || !IsDigit(p[-1])) {
      // The number grows by one digit: setup.part9 becomes setup.part10.
      MemMoveBlock(p + 1, p, length + 1 - static_cast<size_t>(p - name));
      *p = '1';
      return;
    }
    p--;
    (*p)++;
  }
}

}  // namespace

// Every edit below lengthens the name by at most five bytes.
constexpr size_t kGrowthRoom = 5;

void NextVolumeName(char* name, size_t capacity, bool old_numbering) {
  if (StrLen(name) + kGrowthRoom + 1 > capacity) return;
  char* extension = const_cast<char*>(ExtensionPtr(name));
  if (extension == nullptr) {
    StrAppend(name, ".qel");
    extension = const_cast<char*>(ExtensionPtr(name));
  } else if (extension[1] == 0 || StrCompareNoCase(extension + 1, "exe") == 0 ||
             StrCompareNoCase(extension + 1, "sfx") == 0) {
    StrCopy(extension + 1, "qel");
  }
  if (old_numbering)
    NextOldStyleName(extension);
  else
    NextNewStyleName(name);
}
