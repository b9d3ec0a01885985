// Catches archives the reader sees differently from what the writer meant: each row
// writes a tree with `qel a`, then tests, extracts and lists it with the module's
// reading core (written independently from the same format description) and compares
// names, contents, sizes, folders, times and comments.
#include <gtest/gtest.h>

#include "qel_runner.h"

namespace qel_test {
namespace {

// One input file of the sample tree; the same record drives writing the tree, setting its times,
// and every check after extraction and listing.
struct TreeFile {
  std::string path;   // UTF-8, '/'-separated
  std::string bytes;
  int64_t seconds;    // modification time
  // Every sample value here is a multiple of 100, so nothing is lost when the test compares times
  // in 100 ns units.
  uint32_t nanoseconds;
};

// Deterministic filler made by one 32-bit linear congruential step per byte. Only the top eight
// bits of the state are kept, because the low bits of such a generator repeat quickly. The fixed
// seed gives the same bytes on every run.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Built once on the first call and then shared by BuildTree and the checks, so the expected data
// is the very list that was written.
const std::vector<TreeFile>& SampleTree() {
  static const std::vector<TreeFile> tree = {
      {"tree/empty.txt", "", 1600000000, 0},
      {"tree/one.bin", "x", 1600000001, 0},                       // odd second
      {"tree/fraction.bin", Pattern(100), 1600000002, 123456700},  // 100 ns remainder
      {"tree/caf\xC3\xA9/men\xC3\xBC.txt", "latin", 1500000000, 500000000},
      {"tree/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt", "cyrillic", 1400000000, 0},
      {"tree/\xE6\x97\xA5\xE6\x9C\xAC/\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", "cjk", 1300000000, 0},
      {"tree/\xF0\x9F\x98\x80.png", "emoji", 1200000000, 0},
      {"tree/deep/a/b/c/d.bin", Pattern(65537), 1100000000, 999999900},
      {"tree/big.bin", Pattern(1024 * 1024 + 3), 1000000000, 0},  // crosses the writer's 1 MB copy chunk
  };
  return tree;
}

// Writes every sample file under a fresh folder, adds a folder that holds no files, and then
// stamps each file's time in a second pass over the same list.
fs::path BuildTree(const std::string& name) {
  const fs::path root = FreshFolder(name);
  for (const TreeFile& file : SampleTree()) WriteBytes(root / FromUtf8(file.path), file.bytes);
  fs::create_directories(root / "tree" / "empty folder");
  for (const TreeFile& file : SampleTree()) SetModificationTime(root / FromUtf8(file.path), file.seconds, file.nanoseconds);
  return root;
}

// One archive variant: what names the folder and the test instance, and options go between the
// command and the archive name.
struct ArchiveCase {
  const char* what;
  std::vector<std::string> options;
};

class ArchivesReadBack : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(ArchivesReadBack, ExtractedTreeEqualsTheInput) {
  const ArchiveCase& c = GetParam();
  // Each case gets its own folder, so the variants never read each other's archives.
  const fs::path root = BuildTree(std::string("readback-") + c.what);
  std::vector<std::string> args = {"a"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  // For the utf8-names row the command becomes a -m0 --utf8-names out.qel tree.
  args.insert(args.end(), {"out.qel", "tree"});
  const QelRun add = RunQel(args, root);
  ASSERT_EQ(add.exit_code, 0) << add.output;

  const QelRun test = RunQel({"t", "out.qel"}, root);
  EXPECT_EQ(test.exit_code, 0) << test.output;

  const QelRun extract = RunQel({"x", "-o", "unpacked", "out.qel"}, root);
  ASSERT_EQ(extract.exit_code, 0) << extract.output;
  // Extraction recreates the tree folder under unpacked, so both sides are compared from the same
  // relative root.
  EXPECT_EQ(TreeContents(root / "unpacked" / "tree"), TreeContents(root / "tree"));
  for (const TreeFile& file : SampleTree()) {
    // Expected time in 100 ns units; for fraction.bin this is 1600000002 * 10000000 + 123456700 /
    // 100 = 16000000021234567.
    const int64_t expected = file.seconds * 10000000 + file.nanoseconds / 100;
    EXPECT_EQ(ModificationTime100ns(root / "unpacked" / FromUtf8(file.path)), expected) << file.path;
  }

  const QelRun list = RunQel({"l", "out.qel"}, root);
  EXPECT_EQ(list.exit_code, 0) << list.output;
  // The listing prints stored names with backslashes, so tree/one.bin is searched for as
  // tree\one.bin.
  for (const TreeFile& file : SampleTree()) {
    std::string stored = file.path;
    for (char& ch : stored)
      if (ch == '/') ch = '\\';
    EXPECT_NE(list.output.find(stored), std::string::npos) << stored << "\n" << list.output;
  }
}

// Each row is one option set: the name forms, stored, the fastest and smallest levels, with and
// without -s.
INSTANTIATE_TEST_SUITE_P(
    NameFormsAndLayouts, ArchivesReadBack,
    ::testing::Values(ArchiveCase{"automatic-names", {"-m0"}}, ArchiveCase{"utf8-names", {"-m0", "--utf8-names"}},
                      ArchiveCase{"wide-names", {"-m0", "--wide-names"}}, ArchiveCase{"default-solid", {"-s"}},
                      ArchiveCase{"stored", {"-m0"}}, ArchiveCase{"stored-solid", {"-m0", "-s"}},
                      ArchiveCase{"fastest", {"-m1"}}, ArchiveCase{"smallest-solid", {"-m5", "-s"}}),
    [](const ::testing::TestParamInfo<ArchiveCase>& info) {
      // Test instance names may hold only letters, digits and underscores, so automatic-names
      // becomes automatic_names.
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

// The raw bytes of a comment file, and the text the listing is expected to print for it.
struct CommentCase {
  const char* what;
  std::string file_bytes;
  std::string listed;  // the comment as the reader delivers it (ANSI)
};

TEST(CommentsReadBack, AnsiAndUtf16Comments) {
  // In the ASCII row the CRLF text passes unchanged. UTF-16 with a byte-order mark comes back as
  // plain OK. A two-byte UTF-8 sequence is listed as a single byte. The UTF-16 row passes its
  // length, 6, because its embedded zero bytes would end a C string early.
  const CommentCase cases[] = {
      {"ascii", "Title=Setup\r\nSilent=1\r\n", "Title=Setup\r\nSilent=1\r\n"},
      {"utf16 with mark", std::string("\xFF\xFEO\0K\0", 6), "OK"},
      {"utf8 text becomes utf16", "Path=C:\\Caf\xC3\xA9", "Path=C:\\Caf\xE9"},
  };
  const fs::path root = FreshFolder("comments");
  WriteBytes(root / "f.txt", "data");
  // comment.txt is overwritten for each row before c.qel is written again from the same f.txt.
  for (const CommentCase& c : cases) {
    WriteBytes(root / "comment.txt", c.file_bytes);
    const QelRun add = RunQel({"a", "--comment", "comment.txt", "c.qel", "f.txt"}, root);
    ASSERT_EQ(add.exit_code, 0) << c.what << add.output;
    const QelRun list = RunQel({"l", "c.qel"}, root);
    EXPECT_EQ(list.exit_code, 0) << c.what << list.output;
    // The comment must follow a Comment: line and end at a newline, so a cut or lengthened comment
    // fails the search.
    EXPECT_NE(list.output.find("Comment:\n" + c.listed + "\n"), std::string::npos) << c.what << "\n" << list.output;
    const QelRun test = RunQel({"t", "c.qel"}, root);
    EXPECT_EQ(test.exit_code, 0) << c.what << test.output;
  }
}

TEST(StubBeforeMarker, InstallerIsReadFromBehindTheModule) {
  const fs::path root = FreshFolder("stub");
  // The stub is 5002 bytes, MZ plus 5000 filler bytes, so the archive marker is expected at offset
  // 5002.
  WriteBytes(root / "module.exe", "MZ" + std::string(5000, 'm'));
  WriteBytes(root / "payload" / "setup.txt", "installer payload");
  const QelRun add = RunQel({"a", "--sfx", "module.exe", "setup.exe", "payload"}, root);
  ASSERT_EQ(add.exit_code, 0) << add.output;
  const std::vector<uint8_t> installer = ReadBytes(root / "setup.exe");
  // Guards the byte ranges read below: the file must reach past the stub and the four marker
  // bytes.
  ASSERT_GT(installer.size(), 5002u + 7);
  EXPECT_EQ(std::string(installer.begin(), installer.begin() + 5002), "MZ" + std::string(5000, 'm'));
  // The installer is the module bytes unchanged, followed by the archive starting with its Qel!
  // marker.
  EXPECT_EQ(std::string(installer.begin() + 5002, installer.begin() + 5006), "Qel!");

  const QelRun extract = RunQel({"x", "-o", "out", "setup.exe"}, root);
  ASSERT_EQ(extract.exit_code, 0) << extract.output;
  const std::vector<uint8_t> extracted = ReadBytes(root / "out" / "payload" / "setup.txt");
  EXPECT_EQ(std::string(extracted.begin(), extracted.end()), "installer payload");

  // The same installer assembled afterwards from the plain archive.
  ASSERT_EQ(RunQel({"a", "plain.qel", "payload"}, root).exit_code, 0);
  // sfx joins a module and an existing archive; its result must match the one-step installer byte
  // for byte.
  const QelRun sfx = RunQel({"sfx", "module.exe", "plain.qel", "joined.exe"}, root);
  ASSERT_EQ(sfx.exit_code, 0) << sfx.output;
  EXPECT_EQ(ReadBytes(root / "joined.exe"), installer);
}

// A translation table is placed between a 1000-byte module and the archive, and the installer is
// then reused as the archive of another installer.
TEST(StubBeforeMarker, TranslationTableAndRewrappedInstaller) {
  const fs::path root = FreshFolder("stub-table");
  WriteBytes(root / "module.exe", "MZ" + std::string(998, 'm'));
  WriteBytes(root / "other.exe", "MZ" + std::string(3000, 'o'));
  const std::string table = "***messages**\r\n664abaa4=\"Fehler\"\r\n";
  WriteBytes(root / "de.txt", table);
  WriteBytes(root / "payload" / "a.txt", "a");
  ASSERT_EQ(RunQel({"a", "--sfx", "module.exe", "--lang", "de.txt", "setup.exe", "payload"}, root).exit_code, 0);
  const std::vector<uint8_t> installer = ReadBytes(root / "setup.exe");
  ASSERT_GT(installer.size(), 1000 + table.size());
  // The table text sits right after the module, at offset 1000, ahead of the archive.
  EXPECT_EQ(std::string(installer.begin() + 1000, installer.begin() + 1000 + table.size()), table);
  EXPECT_EQ(RunQel({"t", "setup.exe"}, root).exit_code, 0);

  // An installer serves as the archive of another: only the part from the marker is taken.
  ASSERT_EQ(RunQel({"sfx", "other.exe", "setup.exe", "again.exe"}, root).exit_code, 0);
  const std::vector<uint8_t> again = ReadBytes(root / "again.exe");
  // The new installer keeps the 3002-byte other.exe and the old installer from the marker on,
  // dropping the old 1000-byte module and the table.
  ASSERT_EQ(again.size(), installer.size() - 1000 - table.size() + 3002);
  // Everything after the new stub equals the old installer from offset 1000 plus the table length.
  EXPECT_TRUE(std::equal(again.begin() + 3002, again.end(), installer.begin() + 1000 + table.size()));
  EXPECT_EQ(RunQel({"t", "again.exe"}, root).exit_code, 0);
}

}  // namespace
}  // namespace qel_test
