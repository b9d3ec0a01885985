// Windows-style attributes of a POSIX file: directory, read-only (no owner write bit),
// archive for everything else.
#pragma once
#include <cstdint>
#include <sys/stat.h>

#include "platform/file_system.h"

inline uint32_t AttributesFromStat(const struct stat& info) {
  uint32_t attributes = S_ISDIR(info.st_mode) ? kAttrDirectory : kAttrArchive;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  return attributes;
}
