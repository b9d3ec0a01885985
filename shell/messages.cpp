// GetMessage: a string-table text in the next of eight rotating buffers, passed through
// Translate so that an appended translation table replaces it. Translations come from
// the module file and are used as formats, so their conversions are checked.
#include "shell/messages.h"

#include "platform/strings.h"

namespace {

// The conversion letters of a format text in order ("%%" is no conversion).
bool NextConversion(const char*& p, char& letter) {
  for (; *p != 0; p++) {
    if (*p != '%') continue;
    p++;
    if (*p == '%') continue;
    while (*p != 0 && StrFindByte("-+ #0123456789.lhI", *p) != nullptr) p++;
    letter = *p;
    if (*p != 0) p++;
    return true;
  }
  return false;
}

// A translation is used as a format with the English text's arguments: it must ask for
// the same conversions in the same order, or it would read arguments that are not there.
bool SameConversions(const char* english, const char* translated) {
  char a = 0, b = 0;
  for (;;) {
    bool moreA = NextConversion(english, a);
    bool moreB = NextConversion(translated, b);
    if (moreA != moreB) return false;
    if (!moreA) return true;
    if (a != b) return false;
  }
}

}  // namespace

const char* GetMessage(int id) {
  static char buffers[kMessageBufferCount][kMessageBufferSize];
  static int current;
  // The index moves first, so the first call of the process uses buffer 1.
  current = (current + 1) % kMessageBufferCount;
  char* buffer = buffers[current];
  const char* english = StringTableText(id);
  StrCopyBounded(buffer, english, kMessageBufferSize);
  Translate(buffer, buffer, kMessageBufferSize, nullptr, 's');
  if (!SameConversions(english, buffer)) StrCopyBounded(buffer, english, kMessageBufferSize);
  return buffer;
}
