// Local <-> UTC file times through the system's current bias.
#include <windows.h>

#include "platform/backend.h"
#include "platform/win32/wide_or_narrow.h"

// Values are packed into FILETIME's two 32-bit halves and unpacked again, so the 64-bit count goes
// through the system call unchanged in layout.
uint64_t SysUtcToLocal(uint64_t utc) {
  FILETIME in = ToSystemFileTime(utc);
  FILETIME out;
  // When the system call fails, the input comes back unchanged, so the caller always gets a time
  // and never an error.
  if (!FileTimeToLocalFileTime(&in, &out)) return utc;
  return FromSystemFileTime(out);
}

uint64_t SysLocalToUtc(uint64_t local) {
  FILETIME in = ToSystemFileTime(local);
  FILETIME out;
  // This has the same fallback as above: a failed conversion returns the local value unchanged.
  if (!LocalFileTimeToFileTime(&in, &out)) return local;
  return FromSystemFileTime(out);
}
