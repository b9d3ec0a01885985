// Names of the volumes of a multi-volume set: the next volume's name from the current one,
// by the old rule (numbered extension .q00, .q01, ...) or the new one (a running number
// before the extension, setup.part1.qel, setup.part2.qel, ...).
#pragma once
#include <cstddef>

// Edits `name` (a buffer of `capacity` bytes, at least as long as the name + 5) in place.
void NextVolumeName(char* name, size_t capacity, bool old_numbering);
