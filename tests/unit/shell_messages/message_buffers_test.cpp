// Message texts by id: the English table, ids without text, and the eight rotating
// buffers whose texts stay valid for eight further calls.
#include <gtest/gtest.h>

#include "shell/messages.h"

namespace {

TEST(MessageBuffers, EnglishTextsAndEmptyIds) {
  EXPECT_STREQ(GetMessage(126), "Error");
  EXPECT_STREQ(GetMessage(MsgWriteError), "Write error in the file %s. Probably the disk is full");
  EXPECT_STREQ(GetMessage(104), "The file \"%s\" header is corrupt");
  for (int missing : {516, 835, 996, 1030, 1110, 1135, 1136, 1137, 0, -1}) EXPECT_STREQ(GetMessage(missing), "") << missing;
}

TEST(MessageBuffers, TheNinthCallReusesTheFirstBuffer) {
  const char* first = GetMessage(100);
  for (int i = 0; i < 7; i++) EXPECT_NE(GetMessage(101 + i), first);
  EXPECT_STREQ(first, "Select destination folder");  // still valid after seven more calls
  EXPECT_EQ(GetMessage(125), first);
  EXPECT_STREQ(first, "Close");
}

}  // namespace
