// Names of the setup actions (see setup_names.h).
#include "script/setup_names.h"

#include <cstdio>

#include "platform/paths.h"

namespace {

// The prefix follows the folder directly, so "C:\Temp\" and number 3 give "C:\Temp\QelSFX3".
constexpr char kTempFolderPrefix[] = "QelSFX";

// snprintf returns the full length it needed, or a negative value on error. For example,
// "abc.1.tmp" needs 9 bytes, so size 8 fails.
bool FitsFormatted(int length, size_t size) { return length >= 0 && static_cast<size_t>(length) < size; }

}  // namespace

void SavedPathValueName(const char* path, char* name) {
  // `name` needs strlen(path)+1 bytes. For example, "C:\App" becomes "C%%App".
  for (; *path != 0; ++path, ++name) *name = (*path == ':' || IsPathSeparator(*path)) ? '%' : *path;
  *name = 0;
}

bool TempFolderName(const char* folder, int number, char* name, size_t size) {
  return FitsFormatted(std::snprintf(name, size, "%s%s%d", folder, kTempFolderPrefix, number), size);
}

bool RenamedEntryName(const char* entry, int number, char* name, size_t size) {
  return FitsFormatted(std::snprintf(name, size, "%s.%d.tmp", entry, number), size);
}
