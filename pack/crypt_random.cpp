// The system's random source for salts. On POSIX getrandom, or /dev/urandom where the
// call is missing; on Windows BCryptGenRandom with the system-preferred generator.
#include "pack/crypt_random.h"

#if defined(_WIN32)
#include <windows.h>
#include <bcrypt.h>

bool FillRandom(uint8_t* out, size_t size) {
  while (size > 0) {
    const ULONG piece = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    out += piece;
    size -= piece;
  }
  return true;
}

#else
#include <cerrno>
#include <cstdio>
#include <sys/random.h>

namespace {

bool FillFromDevice(uint8_t* out, size_t size) {
  std::FILE* device = std::fopen("/dev/urandom", "rb");
  if (device == nullptr) return false;
  const bool complete = std::fread(out, 1, size, device) == size;
  std::fclose(device);
  return complete;
}

}  // namespace

bool FillRandom(uint8_t* out, size_t size) {
  while (size > 0) {
    const ssize_t got = getrandom(out, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSYS) return FillFromDevice(out, size);
      return false;
    }
    out += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

#endif
