// Comment encoding choice. The module converts a UTF-16 comment to its ANSI code page
// itself, so UTF-16 is the form that survives any target machine.
#include "pack/comment_text.h"

#include <algorithm>
#include <string>

#include "pack/text_encoding.h"

namespace pack {
namespace {

bool StartsWith(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

std::vector<uint8_t> Utf16LeBytes(const std::u16string& text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() * 2);
  for (char16_t unit : text) {
    out.push_back(static_cast<uint8_t>(unit));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return out;
}

}  // namespace

ArchiveComment CommentFromFileBytes(const std::vector<uint8_t>& bytes, const LocalTime& time) {
  ArchiveComment comment;
  comment.time = time;
  if (StartsWith(bytes, {0xFF, 0xFE})) {
    comment.data.assign(bytes.begin() + 2, bytes.end() - (bytes.size() % 2));
    comment.utf16 = true;
    return comment;
  }
  const size_t skip = StartsWith(bytes, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
  const std::string text(bytes.begin() + skip, bytes.end());
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  const std::optional<std::u16string> wide = ascii ? std::nullopt : Utf8ToUtf16(text);
  if (wide) {
    comment.data = Utf16LeBytes(*wide);
    comment.utf16 = true;
  } else {
    comment.data.assign(text.begin(), text.end());
  }
  return comment;
}

}  // namespace pack
