// Selecting entries by mask. Masks come from the caller; entry names come bounded from the
// reader, so a name never needs more than its record holds.
#include "extract/extract_options.h"

#include "extract/name_matching.h"
#include "platform/strings.h"

int ExtractOptions::MatchFileMasks(const FileHeader& entry, bool* exact) {
  // The record bounds both names to MAX_NAME_UNITS - 1, so no entry is too long to match.
  FileMasks.Rewind();
  const char* mask = nullptr;
  for (int number = 1; FileMasks.GetString(&mask, nullptr); number++) {
    if (MatchName(mask, entry.name)) {
      if (exact != nullptr) *exact = StrCompareNoCase(mask, entry.name) == 0;
      return number;
    }
  }
  return 0;
}
