// Catches comments that would reach the module in the wrong character set: UTF-8 and
// UTF-16 input must arrive as UTF-16, plain bytes as they are.
#include <gtest/gtest.h>

#include "pack/comment_text.h"

namespace pack {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(CommentEncodingChoice, Table) {
  struct Case {
    const char* what;
    Bytes file;
    Bytes stored;
    bool utf16;
  } const cases[] = {
      {"ascii", {'a', '\r', '\n'}, {'a', '\r', '\n'}, false},
      {"ansi byte, not utf-8", {'c', 0xE9}, {'c', 0xE9}, false},
      {"utf-8 letter", {'c', 0xC3, 0xA9}, {'c', 0, 0xE9, 0}, true},
      {"utf-8 mark, ascii text", {0xEF, 0xBB, 0xBF, 'a'}, {'a'}, false},
      {"utf-16 mark", {0xFF, 0xFE, 'a', 0, 0x1F, 0x04}, {'a', 0, 0x1F, 0x04}, true},
      {"utf-16 odd tail dropped", {0xFF, 0xFE, 'a', 0, 'b'}, {'a', 0}, true},
      {"empty", {}, {}, false},
  };
  for (const Case& c : cases) {
    const ArchiveComment comment = CommentFromFileBytes(c.file, LocalTime{});
    EXPECT_EQ(comment.data, c.stored) << c.what;
    EXPECT_EQ(comment.utf16, c.utf16) << c.what;
  }
}

}  // namespace
}  // namespace pack
