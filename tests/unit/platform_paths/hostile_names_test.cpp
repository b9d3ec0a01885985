// Entry names that try to reach outside the destination: drive letters, UNC and device
// roots, parent components, absolute paths, reserved device names and stream syntax.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/paths.h"

namespace {

// The path is copied into a writable buffer. With a null destination the result points inside that
// buffer, so it is turned into a std::string before the buffer goes out of scope.
std::string SafeRelative(const std::string& input) {
  char buffer[MAX_NAME_UNITS];
  strcpy(buffer, input.c_str());
  return SafeRelativePath(buffer, nullptr);
}

// Returns whatever is in the buffer after neutralising. The optional out-flag receives
// MakeSafeEntryName's verdict.
std::string MakeSafe(const std::string& input, bool* usable = nullptr) {
  char buffer[MAX_NAME_UNITS];
  strcpy(buffer, input.c_str());
  bool ok = MakeSafeEntryName(buffer, sizeof buffer);
  if (usable != nullptr) *usable = ok;
  return buffer;
}

// Each case pairs an input with its expected output.
struct Case {
  const char* input;
  const char* expected;
};

TEST(SafeRelativePath, StripsEverythingThatLeadsOutside) {
  const Case cases[] = {
      {"..\\..\\a\\b", "a\\b"},
      {"C:\\x\\y", "x\\y"},
      {"\\\\server\\share\\dir\\f", "dir\\f"},
      {"a\\..\\..\\b", "b"},
      {"a/../../b", "b"},
      {"./x", "x"},
      {".hidden", ".hidden"},
      {"..", ""},
      {"\\\\?\\C:\\x", "x"},
      {"\\\\.\\PhysicalDrive0\\x", "x"},
      {"/etc/passwd", "etc/passwd"},
      {"\\\\\\x", "x"},
      {"C:..\\x", "x"},
      {"C:", ""},
      {"..\\C:\\x", "x"},
      {"plain\\name.txt", "plain\\name.txt"},
  };
  // The input is streamed into each failure message.
  for (const Case& c : cases) EXPECT_EQ(SafeRelative(c.input), c.expected) << c.input;
}

// The destination may be the path buffer itself.
TEST(SafeRelativePath, CopiesIntoDestinationEvenWhenItIsThePathItself) {
  char buffer[MAX_NAME_UNITS] = "C:\\..\\dir\\f";
  SafeRelativePath(buffer, buffer);
  EXPECT_STREQ(buffer, "dir\\f");
}

TEST(SafeRelativePathW, BehavesLikeTheNarrowForm) {
  char16_t buffer[MAX_NAME_UNITS] = u"\\\\srv\\share\\..\\d\\\u00e9";
  char16_t* result = SafeRelativePathW(buffer, nullptr);
  EXPECT_EQ(std::u16string(result), u"d\\\u00e9");
}

// A reserved device name gets a leading '_', also with an extension or a trailing space, and in
// any component. Near misses such as COM0, COM10, CONSOLE and NULL are left alone. A single
// character before a colon is dropped as a drive prefix. Any other colon becomes '_'. Dot-run
// components vanish, doubled separators collapse, and ".." removes the component before it.
TEST(MakeSafeEntryName, NeutralisesDevicesStreamsAndDotComponents) {
  const Case cases[] = {
      {"CON", "_CON"},
      {"con.txt", "_con.txt"},
      {"dir\\NUL", "dir\\_NUL"},
      {"LPT1.log", "_LPT1.log"},
      {"aux ", "_aux "},
      {"Prn.tar.gz", "_Prn.tar.gz"},
      {"COM9", "_COM9"},
      {"COM0", "COM0"},
      // Superscript one to three (code page 1252) count as device digits too.
      {"COM\xB9", "_COM\xB9"},
      {"lpt\xB2.txt", "_lpt\xB2.txt"},
      {"dir\\Com\xB3 .log", "dir\\_Com\xB3 .log"},
      {"COM\xB4", "COM\xB4"},
      {"COM10", "COM10"},
      {"CONSOLE", "CONSOLE"},
      {"NULL.txt", "NULL.txt"},
      {"a:b", "b"},  // any character before a colon is a drive prefix
      {"ab:c", "ab_c"},
      {"file.txt:stream:$DATA", "file.txt_stream_$DATA"},
      {"dir\\C:\\x", "dir\\C_\\x"},
      {"C:\\Windows\\x", "Windows\\x"},
      {"\\\\?\\C:\\x", "x"},
      {"a\\...", "a"},
      {"a\\.. \\b", "a\\b"},
      {"a\\..", "a"},
      {"a\\\\b", "a\\b"},
      {"a/./b", "a/b"},
      {"a\\..\\b", "b"},
      {".profile", ".profile"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeSafe(c.input), c.expected) << c.input;
}

// A name reduced to nothing comes back empty and is reported as unusable.
TEST(MakeSafeEntryName, ReportsNamesWithNothingLeft) {
  for (const char* input : {"..\\..\\", "", ".", "\\\\server\\share\\", "C:\\", ". .\\..."}) {
    bool usable = true;
    EXPECT_EQ(MakeSafe(input, &usable), "") << input;
    EXPECT_FALSE(usable) << input;
  }
}

// "CON\NUL" grows to "_CON\_NUL", which is 9 characters. An 8-byte buffer holds only 7 of them
// plus the terminator, so the call returns false.
TEST(MakeSafeEntryName, CutsAGrownNameAtTheBufferAndSaysSo) {
  char buffer[8] = "CON\\NUL";
  EXPECT_FALSE(MakeSafeEntryName(buffer, sizeof buffer));
  EXPECT_LT(strlen(buffer), sizeof buffer);
  EXPECT_EQ(std::string(buffer), "_CON\\_N");
}

TEST(MakeSafeEntryNameW, NeutralisesTheWideForm) {
  struct WideCase {
    const char16_t* input;
    const char16_t* expected;
  };
  const WideCase cases[] = {
      {u"C:\\..\\\u00fcber\\lpt3.txt:x", u"\u00fcber\\_lpt3.txt_x"},
      {u"d\\COM\u00b9.txt", u"d\\_COM\u00b9.txt"},
      {u"LPT\u00b3", u"_LPT\u00b3"},
      {u"LPT\u2074", u"LPT\u2074"},  // superscript four is no device digit
  };
  for (const WideCase& c : cases) {
    char16_t buffer[MAX_NAME_UNITS] = {};
    // The buffer is zeroed and the copy stops one unit short, so the input is always terminated.
    std::u16string(c.input).copy(buffer, MAX_NAME_UNITS - 1);
    // Every wide case fits its buffer, so each call reports success.
    EXPECT_TRUE(MakeSafeEntryNameW(buffer, MAX_NAME_UNITS));
    EXPECT_EQ(std::u16string(buffer), c.expected);
  }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whatever is thrown at it, the result is relative, holds no colon, and no component is
// a dot run or a device.
TEST(MakeSafeEntryName, RandomHostileNamesAlwaysStayInside) {
  // Each token is either a fragment that leads outside or a device name, mixed with ordinary text.
  const char* tokens[] = {"..", ".", "\\", "/", "C:", "c:", "\\\\", "?", "srv", "share", "CON", "nul.txt",
                          "com1", "a", " ", ":", "...", ".. ", "\\\\?\\", "x.y", "LPT9 "};
  // A fixed seed makes every run try the same 20000 names.
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; round++) {
    std::string name;
    // Each name is 1 to 10 tokens long.
    int length = 1 + static_cast<int>(random() % 10);
    for (int i = 0; i < length; i++) name += tokens[random() % (sizeof tokens / sizeof tokens[0])];
    std::string safe = MakeSafe(name);
    SCOPED_TRACE(name);
    ASSERT_EQ(safe.find(':'), std::string::npos);
    // An empty result is allowed; it is the unusable case.
    if (safe.empty()) continue;
    ASSERT_FALSE(IsSeparator(safe[0]));
    size_t start = 0;
    // The loop runs while start <= size, so the text after the last separator is checked too. A
    // trailing separator would give an empty component and fail.
    while (start <= safe.size()) {
      size_t end = start;
      while (end < safe.size() && !IsSeparator(safe[end])) end++;
      std::string component = safe.substr(start, end - start);
      ASSERT_FALSE(component.empty());
      // No component may consist only of dots and spaces.
      ASSERT_NE(component.find_first_not_of(". "), std::string::npos) << component;
      ASSERT_FALSE(IsReservedDeviceName(component.c_str())) << component;
      start = end + 1;
    }
  }
}

// A colon passes only as the drive colon at the start. Control characters, wildcards, <, >, | and
// quotes fail, and so does an empty name.
TEST(NameIsAcceptable, RejectsLateColonsControlsAndWildcards) {
  EXPECT_TRUE(NameIsAcceptable("C:\\dir\\name"));
  EXPECT_FALSE(NameIsAcceptable("dir\\na:me"));
  EXPECT_FALSE(NameIsAcceptable("a\x01" "b"));
  EXPECT_FALSE(NameIsAcceptable("a?b"));
  EXPECT_FALSE(NameIsAcceptable(""));
  for (const char* bad : {"a*", "a<", "a>", "a|", "a\"b"}) EXPECT_FALSE(NameIsAcceptable(bad)) << bad;
}

// Extended mode also replaces < > and every colon. Plain mode keeps the drive colon and < > |, and
// replaces * ? and later colons. So "C:a<*?>|:\x01" becomes "C:a<__>|_\x01", with the control byte
// untouched.
TEST(ReplaceBadChars, ExtendedAndPlainModes) {
  char extended[] = "a<b>:c";
  ReplaceBadChars(extended, true);
  EXPECT_STREQ(extended, "a_b__c");
  char plain[] = "C:a<*?>|:\x01";
  ReplaceBadChars(plain, false);
  EXPECT_STREQ(plain, "C:a<__>|_\x01");
}

}  // namespace
