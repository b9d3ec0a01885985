// Text and License blocks: braces, trailing spaces, joining of several Text commands,
// block lines read again as commands, a missing block, a block that would overflow.
#include <string>

#include "platform/memory.h"
#include "tests/unit/script/script_fixture.h"

namespace {

TEST_F(ScriptTest, TwoSingleLineTextsAreJoinedWithABreak) {
  // Each Text after the first is appended after "<br>".
  Run(PassDialog, "Text=a\nText=b\n");
  ASSERT_NE(DialogText, nullptr);
  EXPECT_STREQ(DialogText, "a<br>b");
}

TEST_F(ScriptTest, TextBlockCollectsLinesWithoutTrailingSpaces) {
  // Block lines keep their leading blanks, lose their trailing blanks and each end in "\r\n". The
  // later Text=tail is joined with "<br>".
  Run(PassDialog, "Text\r\n{\r\nFirst line   \r\n  second = line\r\n}\r\nText=tail\r\n");
  ASSERT_NE(DialogText, nullptr);
  EXPECT_STREQ(DialogText, "First line\r\n  second = line\r\n<br>tail");
}

TEST_F(ScriptTest, BraceLinesAreSkippedOnlyBeforeTheFirstCollectedLine) {
  // Brace lines are skipped only before the first collected line, so "{y" is content. The "}" line
  // ends the block, so "after" is left out. The returned block is released with MemFree.
  char* block = ReadScriptBlock("{\n{\nx\n{y\n}\nafter\n");
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "x\r\n{y\r\n");
  MemFree(block);
}

TEST_F(ScriptTest, BlockEndsAtTheEndOfTheScript) {
  // Without a closing brace the block runs to the end of the script, and the last line still gets
  // "\r\n".
  char* block = ReadScriptBlock("{\nlast line");
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "last line\r\n");
  MemFree(block);
}

TEST_F(ScriptTest, BlockLineThatIsACommandActsAsOne) {
  // Block lines are also read again as commands, so the Title line inside the block sets the
  // caption while also staying in the text.
  Run(PassDialog, "Text\n{\nWelcome\nTitle=From the block\n}\n");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"caption:From the block"}));
  ASSERT_NE(DialogText, nullptr);
  EXPECT_STREQ(DialogText, "Welcome\r\nTitle=From the block\r\n");
}

TEST_F(ScriptTest, BlockTextIsNotExpanded) {
  host.environment["HOME"] = "expanded";
  // Block lines are taken literally, while a Text value goes through environment expansion.
  Run(PassDialog, "Text\n{\n%HOME%\n}\nText=%HOME%\n");
  ASSERT_NE(DialogText, nullptr);
  EXPECT_STREQ(DialogText, "%HOME%\r\n<br>expanded");
}

TEST_F(ScriptTest, LicenseTakesTheBlockAndCaption) {
  Run(PassLicense, "License=Read this\n{\nTerms apply\n}\n");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"caption:Read this"}));
  ASSERT_NE(LicenseText, nullptr);
  EXPECT_STREQ(LicenseText, "Terms apply\r\n");
}

TEST_F(ScriptTest, LicenseWithoutBlockIsEmptyAndSecondReplacesFirst) {
  // A License with no value leaves the caption alone. The second License, with no block after it,
  // replaces the earlier block text with an empty string.
  Run(PassLicense, "License\n{\nold\n}\nLicense\n");
  EXPECT_TRUE(host.calls.empty()) << "an empty value leaves the caption alone";
  ASSERT_NE(LicenseText, nullptr);
  EXPECT_STREQ(LicenseText, "");
}

TEST_F(ScriptTest, OverlongBlockIsCutWithinItsBuffer) {
  std::string script = "Text\n{\n";
  std::string line(1000, 'w');
  // 100 lines of 1000 characters exceed ScriptBlockSize. The text must end below that size but
  // lose less than about one line.
  for (int i = 0; i < 100; ++i) script += line + "\n";
  script += "}\n";
  Run(PassDialog, script.c_str());
  ASSERT_NE(DialogText, nullptr);
  size_t length = std::strlen(DialogText);
  EXPECT_LT(length, size_t(ScriptBlockSize));
  EXPECT_GT(length, size_t(ScriptBlockSize - 1100));
}

}  // namespace
