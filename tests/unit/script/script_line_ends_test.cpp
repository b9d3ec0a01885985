// Line splitting of the setup script: LF and CR line ends, a CR that swallows the next
// character, a trailing CR, the first "=" as the only separator, over-long lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_syntax.h"

namespace {

struct Line {
  std::string name, value;
  bool equals;
};

// Each ReadScriptLine call starts where the last one stopped, until it returns null. The equals
// flag starts true, so the check after the loop shows that the final call clears it.
std::vector<Line> ReadAll(const char* script) {
  std::vector<Line> lines;
  std::vector<char> name(ScriptFieldSize), value(ScriptFieldSize);
  bool equals = true;
  const char* p = script;
  while ((p = ReadScriptLine(p, name.data(), value.data(), &equals)) != nullptr)
    lines.push_back({name.data(), value.data(), equals});
  EXPECT_FALSE(equals) << "the equals flag is cleared at the end";
  return lines;
}

TEST(ScriptLineEnds, CrLfAndLoneLfBothEndLines) {
  auto lines = ReadAll("Title=A\r\nPath=B\nSilent");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].name, "Title");
  EXPECT_EQ(lines[0].value, "A");
  EXPECT_EQ(lines[1].value, "B");
  EXPECT_EQ(lines[2].name, "Silent");
  EXPECT_FALSE(lines[2].equals);
}

TEST(ScriptLineEnds, CrSwallowsTheFollowingCharacter) {
  // After "\r" the next character is dropped whatever it is, so "XPath" loses its X.
  auto lines = ReadAll("Title=A\rXPath=B");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].name, "Path");
}

TEST(ScriptLineEnds, TrailingCrEndsTheTextWithoutReadingPastIt) {
  // The swallowed character after a final CR must not step past the terminator.
  auto lines = ReadAll("Title=A\r");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value, "A");
}

TEST(ScriptLineEnds, TextWithoutLineEndIsOneLine) {
  auto lines = ReadAll("Text=a, b = c");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "Text");
  EXPECT_EQ(lines[0].value, "a, b = c") << "only the first = splits";
}

TEST(ScriptLineEnds, EmptyLinesAreLinesOfTheirOwn) {
  // Each "\n" ends a line even when the line is empty, giving two empty names before Title.
  auto lines = ReadAll("\n\nTitle=x");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].name, "");
  EXPECT_EQ(lines[2].name, "Title");
}

TEST(ScriptLineEnds, NullAndEmptyScriptsHaveNoLines) {
  char name[ScriptFieldSize], value[ScriptFieldSize];
  bool equals = true;
  // A null script yields null and clears equals. An empty script yields null and accepts a null
  // equals pointer.
  EXPECT_EQ(ReadScriptLine(nullptr, name, value, &equals), nullptr);
  EXPECT_FALSE(equals);
  EXPECT_EQ(ReadScriptLine("", name, value, nullptr), nullptr);
}

TEST(ScriptLineEnds, WithoutValueBufferEveryEqualsSignIsText) {
  char name[ScriptFieldSize];
  // With no value buffer the whole line goes into name, equals signs included, and the return
  // points at the next line.
  const char* next = ReadScriptLine("a=b=c\nd", name, nullptr, nullptr);
  EXPECT_STREQ(name, "a=b=c");
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next, "d");
}

TEST(ScriptLineEnds, OverlongLineIsCutAndTheNextLineStillFound) {
  // The value is cut to ScriptFieldSize - 1, but the reader still moves on to the line end, so the
  // Path line is read whole.
  std::string script = "Title=" + std::string(3 * ScriptFieldSize, 'x') + "\nPath=P";
  auto lines = ReadAll(script.c_str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].value.size(), size_t(ScriptFieldSize - 1));
  EXPECT_EQ(lines[1].name, "Path");
  EXPECT_EQ(lines[1].value, "P");
}

}  // namespace
