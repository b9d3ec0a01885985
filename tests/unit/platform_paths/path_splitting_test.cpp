// Taking paths apart: name parts, folder parts, roots, extensions, version suffixes and
// separator conversion, including the limits of the destination buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/paths.h"

namespace {

// A drive colon ends the folder part just like a separator. A trailing separator or an empty path
// yields an empty name.
TEST(NamePart, FindsTheTextAfterTheLastSeparatorOrDrive) {
  struct {
    const char* path;
    const char* name;
  } cases[] = {{"C:file", "file"}, {"C:", ""}, {"dir/sub\\name", "name"}, {"name", "name"}, {"a\\", ""}, {"", ""}};
  for (const auto& c : cases) EXPECT_STREQ(NamePart(c.path), c.name) << c.path;
  EXPECT_EQ(std::u16string(NamePartW(u"d:x")), u"x");
  EXPECT_EQ(std::u16string(NamePartW(u"a/b\\c")), u"c");
}

// DirectoryPart keeps the trailing separator, and a bare name gives an empty result.
TEST(DirectoryPart, KeepsTheSeparator) {
  char dest[MAX_NAME_UNITS];
  DirectoryPart("a\\b\\c", dest);
  EXPECT_STREQ(dest, "a\\b\\");
  DirectoryPart("bare", dest);
  EXPECT_STREQ(dest, "");
}

// Roots such as "C:\" and "\" survive whole, while a lone name strips to nothing.
TEST(StripNamePart, KeepsRootsWhole) {
  struct {
    const char* path;
    const char* stripped;
  } cases[] = {{"C:\\dir\\file", "C:\\dir"}, {"C:\\file", "C:\\"}, {"\\file", "\\"}, {"dir\\file", "dir"}, {"file", ""}};
  for (const auto& c : cases) {
    char buffer[64];
    strcpy(buffer, c.path);
    StripNamePart(buffer);
    EXPECT_STREQ(buffer, c.stripped) << c.path;
  }
}

// A dot in the folder part is ignored. In "name.tar.gz" the pointer lands on the last dot, name +
// 8.
TEST(ExtensionPtr, LooksOnlyInsideTheNamePart) {
  EXPECT_EQ(ExtensionPtr("dir.x\\name"), nullptr);
  const char* name = "name.tar.gz";
  EXPECT_EQ(ExtensionPtr(name), name + 8);
  // HasExtension ignores case and takes the extension without its dot.
  EXPECT_TRUE(HasExtension("Setup.EXE", "exe"));
  EXPECT_FALSE(HasExtension("setup", "exe"));
}

// A non-empty wide name decides alone. An empty or null wide name falls back to the narrow one,
// and two nulls give false.
TEST(HasWildcards, PrefersANonEmptyWideName) {
  EXPECT_TRUE(HasWildcards("a", u"*"));
  EXPECT_FALSE(HasWildcards("a*", u"a"));
  EXPECT_TRUE(HasWildcards("a?", u""));
  EXPECT_TRUE(HasWildcards("a?", nullptr));
  EXPECT_FALSE(HasWildcards(nullptr, nullptr));
}

// The ";12" suffix is parsed and cut off. A non-numeric suffix returns 0 but is still cut.
TEST(SplitVersionSuffix, ReadsAndCutsTheNumber) {
  char name[] = "file.txt;12";
  EXPECT_EQ(SplitVersionSuffix(name, nullptr, true), 12u);
  EXPECT_STREQ(name, "file.txt");
  char other[] = "file;x";
  EXPECT_EQ(SplitVersionSuffix(other, nullptr, true), 0u);
  EXPECT_STREQ(other, "file");
  char narrow[] = "plain";
  char16_t wide[] = u"wide;7";
  // When a wide name is given, it is the one split and read.
  EXPECT_EQ(SplitVersionSuffix(narrow, wide, true), 7u);
  EXPECT_EQ(std::u16string(wide), u"wide");
}

// Ten characters plus a terminator need 11 units. A 10-unit destination is emptied and still
// returned.
TEST(ForwardToBackSlashes, EmptiesADestinationThatIsTooSmall) {
  char source[] = "0123456789";
  char dest[10] = "unchanged";
  EXPECT_EQ(ForwardToBackSlashes(source, dest, sizeof dest), dest);
  EXPECT_STREQ(dest, "");
  char roomy[16];
  char path[] = "a/b/c";
  EXPECT_STREQ(ForwardToBackSlashes(path, roomy, sizeof roomy), "a\\b\\c");
  // The source is left unchanged.
  EXPECT_STREQ(path, "a/b/c");
  // With no destination, the call still returns the converted text.
  EXPECT_STREQ(ForwardToBackSlashes(path, nullptr, 0), "a\\b\\c");
}

// A backslash is added only when none ends the text and it fits with its terminator. "C:\abcd"
// would need 9 bytes in an 8-byte buffer, so it stays as it is.
TEST(AppendBackslash, AddsOneSeparatorWhenItFits) {
  char path[8] = "";
  AppendBackslash(path, sizeof path);
  EXPECT_STREQ(path, "\\");
  AppendBackslash(path, sizeof path);
  EXPECT_STREQ(path, "\\");
  char full[16] = "C:\\abcd";
  AppendBackslash(full, sizeof full);
  EXPECT_STREQ(full, "C:\\abcd\\");
  AppendBackslash(full, sizeof full);
  EXPECT_STREQ(full, "C:\\abcd\\");
  char no_room[8] = "C:\\abcd";
  AppendBackslash(no_room, sizeof no_room);
  EXPECT_STREQ(no_room, "C:\\abcd");
}

// A UNC root needs both server and share, and its trailing separator appears only when the input
// has one. "\\srv" alone has no root.
TEST(RootOf, DrivesAndUncShares) {
  char dest[MAX_NAME_UNITS];
  RootOf("c:\\x\\y", dest);
  EXPECT_STREQ(dest, "c:\\");
  RootOf("\\\\srv\\share\\dir\\f", dest);
  EXPECT_STREQ(dest, "\\\\srv\\share\\");
  RootOf("\\\\srv\\share", dest);
  EXPECT_STREQ(dest, "\\\\srv\\share");
  RootOf("\\\\srv", dest);
  EXPECT_STREQ(dest, "");
  RootOf("relative\\x", dest);
  EXPECT_STREQ(dest, "");
  // A drive needs a letter before the colon.
  EXPECT_FALSE(StartsWithDrive("1:\\"));
  EXPECT_TRUE(StartsWithDrive("z:"));
}

}  // namespace
