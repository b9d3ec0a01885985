// Windows metadata from one attribute query on the wide name; the attributes are stored
// as the system reports them (the standard bits a reader restores).
#include <windows.h>

#include "pack/file_metadata.h"
#include "pack/pack_messages.h"
#include "pack/path_text.h"

namespace pack {
namespace {

// Only these five bits are kept; bits such as reparse point or device are dropped from the stored
// attributes.
constexpr uint32_t kStoredAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                       FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;
// This is the FILETIME count at the start of 1970.
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;  // 100 ns units since 1601

// Converts 100 ns ticks since 1601 to Unix seconds and nanoseconds. A time before 1970 gives a
// negative difference, which is floored. For example, -5 ticks gives seconds 0 and rest -5, which
// becomes seconds -1, rest 9999995, and 999999500 ns.
UnixTime FromFileTime(const FILETIME& ft) {
  const uint64_t ticks = static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
  const int64_t since_1970 = static_cast<int64_t>(ticks - kFileTimeOf1970);
  int64_t seconds = since_1970 / 10000000;
  int64_t rest = since_1970 % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --seconds;
  }
  return UnixTime{seconds, static_cast<uint32_t>(rest * 100)};
}

}  // namespace

FileMetadata ReadFileMetadata(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // A single attribute query covers kind, size, attributes and time; any failure throws
  // OpenFailed.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    throw PackError(Exit::OpenFailed, MessageText(MsgCannotOpen, PathToUtf8(path)));
  FileMetadata meta;
  meta.is_link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  meta.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A regular file is neither a directory nor a device. Size joins the high and low halves, and is
  // 0 for anything else.
  meta.is_regular = !meta.is_directory && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  meta.size = meta.is_regular ? (static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) : 0;
  meta.attributes = data.dwFileAttributes & kStoredAttributes;
  meta.modification = FromFileTime(data.ftLastWriteTime);
  return meta;
}

}  // namespace pack
