// Random bytes for salts, from the system's source: getrandom or /dev/urandom on POSIX,
// BCryptGenRandom on Windows. Never falls back to anything weaker.
#pragma once
#include <cstddef>
#include <cstdint>

// False when the system source fails; the caller reports it and writes nothing.
bool FillRandom(uint8_t* out, size_t size);

inline bool NewSalt(uint8_t salt[8]) { return FillRandom(salt, 8); }
