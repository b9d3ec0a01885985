// POSIX names are byte strings taken as UTF-8; Windows names are UTF-16.
#include "pack/path_text.h"

#include <fstream>

#include "pack/text_encoding.h"
#include "pack/pack_messages.h"

namespace pack {

std::string PathToUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring& wide = path.native();
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
#else
  return path.native();
#endif
}

std::filesystem::path PathFromUtf8(const std::string& text) {
#ifdef _WIN32
  const std::optional<std::u16string> wide = Utf8ToUtf16(text);
  if (!wide) return std::filesystem::path(std::wstring(text.begin(), text.end()));
  return std::filesystem::path(std::wstring(wide->begin(), wide->end()));
#else
  return std::filesystem::path(text);
#endif
}

// Read through istream::read, which turns a failed read (a folder opens but cannot be
// read) into badbit, where the buffer iterators let the library's exception escape.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes;
  char chunk[1 << 16];
  while (in) {
    in.read(chunk, sizeof chunk);
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  }
  if (in.bad() || !in.eof()) throw PackError(Exit::OpenFailed, MessageText(MsgCannotOpen, PathToUtf8(path)));
  return bytes;
}

}  // namespace pack
