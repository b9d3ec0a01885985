// What the writer stores about one file or folder on disk: kind, size, Windows
// attributes and modification time. One implementation per platform.
#pragma once
#include <cstdint>
#include <filesystem>

#include "pack/pack_error.h"
#include "pack/source_time.h"

namespace pack {

struct FileMetadata {
  bool is_directory = false;
  bool is_regular = false;   // neither is set for devices, sockets and pipes
  bool is_link = false;      // the path itself is a symbolic link (followed for the rest)
  uint64_t size = 0;
  uint32_t attributes = 0;   // Windows file attributes
  UnixTime modification;
};

// Throws with exit code 6 when the path cannot be examined.
FileMetadata ReadFileMetadata(const std::filesystem::path& path);

}  // namespace pack
