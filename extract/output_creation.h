// Creating an output file (or freeing a folder's name) when a file may already be there.
// The decision about an existing file is taken in one place, where the replace prompt
// belongs; until a prompt is wired, the sticky answers decide and the default keeps.
#pragma once

class DiskFile;
struct ExtractOptions;

// With an output object: true when the file was created (open, empty). Without one: true
// when the name is free (the file in the way was removed). `declined` is set when the
// existing file is kept.
bool CreateOutputFile(const ExtractOptions& options, DiskFile* output, const char* name, const char16_t* nameW,
                      bool* declined);
