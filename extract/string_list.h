// StringList: packed NUL-terminated narrow strings, each with an optional UTF-16 companion.
// Used for the archive names and masks of an extraction run; grows through DynArray, so
// running out of memory ends the process with exit code 8.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dyn_array.h"

class StringList {
 public:
  // Returns the offset of the new string in NarrowText. An empty wide text is no companion.
  uint32_t AddString(const char* narrow, const char16_t* wide);
  // Next string and its companion (null when it has none); false after the last one.
  bool GetString(const char** narrow, const char16_t** wide);
  // Copies at most n bytes (units); the terminator only when it fits.
  bool GetStringCopy(char* narrow, char16_t* wide, size_t n);
  void Rewind();
  void Reset();

  DynArray<char> NarrowText;
  uint32_t ReadPos = 0;
  DynArray<char16_t> WideText;
  uint32_t WideReadPos = 0;
  DynArray<int32_t> WideOwners;
  uint32_t WideIndex = 0;
  int32_t Count = 0;
};
