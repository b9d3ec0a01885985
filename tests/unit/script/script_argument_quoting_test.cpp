// Argument splitting of script values: commas, blanks after commas, quoted sections,
// doubled quotes, unpaired quotes and the six-argument limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_syntax.h"

namespace {

// Feeds each returned pointer back into SplitScriptArgument and collects the buffer each time.
// After the last argument the calls continue on the terminator and then on null, so arguments that
// are not there come out empty.
std::vector<std::string> Split(const char* value, int count = 6) {
  std::vector<std::string> arguments;
  std::vector<char> buffer(ScriptFieldSize);
  const char* p = value;
  for (int i = 0; i < count; ++i) {
    p = SplitScriptArgument(p, buffer.data());
    arguments.push_back(buffer.data());
  }
  return arguments;
}

struct QuotingCase {
  const char* value;
  std::vector<std::string> expected;  // the first arguments; the rest must be empty
};

TEST(ScriptArgumentQuoting, Table) {
  // The cases cover these rules. Blanks after commas are dropped, but leading and trailing blanks
  // stay. Quotes group commas, and doubled quotes give one quote. A lone quote stays as text,
  // while paired quotes inside a word vanish. Anything after six arguments is cut.
  const QuotingCase cases[] = {
      {"a,   b", {"a", "b"}},
      {"a,\t b ,c", {"a", "b ", "c"}},
      {"  lead,trail  ", {"  lead", "trail  "}},
      {"\"x,y\",z", {"x,y", "z"}},
      {"\"\"\"quoted\"\" word\"", {"\"quoted\" word"}},
      {"\"\"abc", {"\"abc"}},
      {"\"\",b", {"", "b"}},
      {"\"\"", {""}},
      {"say \"hi", {"say \"hi"}},
      {"a\"b\"c", {"abc"}},
      {"1,2,3,4,5,6,7,8", {"1", "2", "3", "4", "5", "6"}},
      {"", {}},
      {"a,,c", {"a", "", "c"}},
  };
  for (const auto& c : cases) {
    auto arguments = Split(c.value);
    // All six results are checked, so extra text would fail; "1,...,8" must lose 7 and 8.
    for (size_t i = 0; i < arguments.size(); ++i) {
      std::string expected = i < c.expected.size() ? c.expected[i] : "";
      EXPECT_EQ(arguments[i], expected) << "value [" << c.value << "] argument " << i + 1;
    }
  }
}

TEST(ScriptArgumentQuoting, LastArgumentReturnsTheTerminatorThenNone) {
  char buffer[ScriptFieldSize];
  const char* value = "a,b";
  const char* next = SplitScriptArgument(value, buffer);
  next = SplitScriptArgument(next, buffer);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(*next, 0);
  // Called on the terminator, it returns null and empties the buffer, which lets Split keep
  // calling past the last argument.
  EXPECT_EQ(SplitScriptArgument(next, buffer), nullptr);
  EXPECT_STREQ(buffer, "");
}

TEST(ScriptArgumentQuoting, OverlongArgumentIsCutWithinItsBuffer) {
  // The first argument is cut to ScriptFieldSize - 1 characters, and the rest of it up to the
  // comma is skipped, so "next" still arrives as the second argument.
  std::string value(2 * ScriptFieldSize, 'q');
  value += ",next";
  auto arguments = Split(value.c_str(), 2);
  EXPECT_EQ(arguments[0].size(), size_t(ScriptFieldSize - 1));
  EXPECT_EQ(arguments[1], "next");
}

TEST(ScriptArgumentQuoting, QuestionEscapes) {
  // Only "\\n" becomes a newline and "\\\\" a single backslash; "\\t" stays as two characters.
  char text[] = "Line one\\nLine two \\\\ and \\t";
  UnescapeQuestion(text);
  EXPECT_STREQ(text, "Line one\nLine two \\ and \\t");
}

}  // namespace
