// Turns a narrow/wide name pair into the UTF-8 name a POSIX call takes: the wide name by
// the wide-or-narrow rule, else the narrow (code page 1252) name; backslashes become
// slashes, since the rest of the program builds paths with backslashes.
#pragma once
#include <cstddef>

// Enough for MAX_NAME_UNITS UTF-16 units at up to three UTF-8 bytes each.
constexpr size_t kSystemNameSize = 3 * 1024 + 1;

// False when there is no usable name or it did not fit.
bool PosixSystemName(const char* name, const char16_t* nameW, char* out);
