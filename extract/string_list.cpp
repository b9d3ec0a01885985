// StringList storage and iteration. Strings come from our own callers, not from archives;
// every read stays inside the arrays, whose counts only AddString changes.
#include "extract/string_list.h"

#include "platform/strings.h"

// Narrow strings are packed back to back, each with its terminator. The returned offset is the
// string's start and is also the key pushed into WideOwners when a non-empty wide form is given.
// Wide forms are appended in the same order, so the k-th owner pairs with the k-th wide string.
uint32_t StringList::AddString(const char* narrow, const char16_t* wide) {
  const uint32_t offset = static_cast<uint32_t>(NarrowText.Count);
  const int32_t length = static_cast<int32_t>(StrLen(narrow)) + 1;
  NarrowText.Grow(length);
  MemCopyBlock(NarrowText.Items + offset, narrow, static_cast<size_t>(length));
  if (wide != nullptr && wide[0] != 0) {
    WideOwners.Push(static_cast<int32_t>(offset));
    const int32_t units = static_cast<int32_t>(WStrLen(wide)) + 1;
    const int32_t at = WideText.Count;
    WideText.Grow(units);
    MemCopyBlock(WideText.Items + at, wide, static_cast<size_t>(units) * sizeof(char16_t));
  }
  Count++;
  return offset;
}

bool StringList::GetString(const char** narrow, const char16_t** wide) {
  // At the end the narrow result is null and the wide result is left unchanged.
  if (ReadPos >= static_cast<uint32_t>(NarrowText.Count)) {
    *narrow = nullptr;
    return false;
  }
  *narrow = NarrowText.Items + ReadPos;
  const char16_t* companion = nullptr;
  // A companion exists only when the next owner offset equals ReadPos. This works because owners
  // are pushed in increasing offset order.
  if (WideIndex < static_cast<uint32_t>(WideOwners.Count) &&
      WideOwners[static_cast<int32_t>(WideIndex)] == static_cast<int32_t>(ReadPos)) {
    WideIndex++;
    companion = WideText.Items + WideReadPos;
    WideReadPos += static_cast<uint32_t>(WStrLen(companion)) + 1;
  }
  if (wide != nullptr) *wide = companion;
  ReadPos += static_cast<uint32_t>(StrLen(*narrow)) + 1;
  return true;
}

bool StringList::GetStringCopy(char* narrow, char16_t* wide, size_t n) {
  const char* found = nullptr;
  const char16_t* found_wide = nullptr;
  if (narrow == nullptr || !GetString(&found, &found_wide)) return false;
  StrCopyN(narrow, found, n);
  // A missing wide form is copied as an empty string.
  if (wide != nullptr) WStrCopyN(wide, found_wide != nullptr ? found_wide : u"", n);
  return true;
}

// All three cursors restart together; GetString relies on them staying in step.
void StringList::Rewind() {
  ReadPos = 0;
  WideReadPos = 0;
  WideIndex = 0;
}

void StringList::Reset() {
  Rewind();
  NarrowText.Reset();
  WideText.Reset();
  WideOwners.Reset();
  Count = 0;
}
