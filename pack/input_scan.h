// The list of things to archive: each command-line path with, for folders, everything
// below it in a sorted walk, so the same tree always gives the same archive. Entry
// names are the paths as given, made relative, with '\' as separator.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "pack/file_metadata.h"
#include "pack/pack_error.h"

namespace pack {

struct InputItem {
  std::filesystem::path source;
  std::u16string entry_name;
  FileMetadata meta;
};

struct InputScan {
  std::vector<InputItem> items;
  std::vector<std::string> warnings;  // inputs passed over: the archive lacks them
  std::vector<std::string> notes;     // names changed on the way in
};

// args are UTF-8 paths relative to base (or absolute); excluded paths (the archive being
// written) are never collected, and naming one in args is a failure. Throws when a path
// cannot be examined or a name cannot be stored.
void ScanInputs(const std::vector<std::string>& args, const std::filesystem::path& base,
                const std::vector<std::filesystem::path>& excluded, InputScan& scan);

// The entry-name prefix for a command-line path: drive, root, "." and ".." parts
// removed (the latter noted in notes), separators turned into '\'. Empty for a path
// that names the base itself.
std::string EntryPrefixOf(const std::string& arg, std::vector<std::string>& notes);

}  // namespace pack
