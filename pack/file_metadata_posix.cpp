// POSIX metadata: stat follows links (a link to a file stores the file), lstat tells
// that it was one. Attributes are the Windows bits the mode can express: folder,
// archive and read-only.
#include <sys/stat.h>

#include "pack/archive_blocks.h"
#include "pack/file_metadata.h"
#include "pack/pack_messages.h"
#include "pack/path_text.h"

namespace pack {

FileMetadata ReadFileMetadata(const std::filesystem::path& path) {
  struct stat link_info {};
  struct stat info {};
  if (lstat(path.c_str(), &link_info) != 0 || stat(path.c_str(), &info) != 0)
    throw PackError(Exit::OpenFailed, MessageText(MsgCannotOpen, PathToUtf8(path)));
  FileMetadata meta;
  meta.is_link = S_ISLNK(link_info.st_mode);
  meta.is_directory = S_ISDIR(info.st_mode);
  meta.is_regular = S_ISREG(info.st_mode);
  meta.size = meta.is_regular ? static_cast<uint64_t>(info.st_size) : 0;
  meta.attributes = meta.is_directory ? qel_format::kAttrDirectory : qel_format::kAttrArchive;
  if ((info.st_mode & S_IWUSR) == 0) meta.attributes |= qel_format::kAttrReadOnly;
  meta.modification.seconds = info.st_mtim.tv_sec;
  meta.modification.nanoseconds = static_cast<uint32_t>(info.st_mtim.tv_nsec);
  return meta;
}

}  // namespace pack
