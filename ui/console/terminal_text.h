// Text taken from archives (entry names, comments) on its way to a terminal. Its control
// characters would set the window title, move the cursor or overwrite what was shown, so
// they are written as '?'.
#pragma once
#include <cstddef>
#include <cstdio>

// Writes `size` bytes; every byte below 0x20 and DEL becomes '?', except line breaks and
// tabs when `keep_layout` is set (a comment's own lines). Bytes of multi-byte characters
// are never below 0x80, so UTF-8 and code-page text pass unchanged.
void WriteTerminalText(FILE* out, const char* text, size_t size, bool keep_layout);
