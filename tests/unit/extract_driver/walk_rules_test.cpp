// The driver's walk over well-formed archives: folders, the reserved "__qel_" names,
// authenticity blocks, volume labels, existing files, solid runs whose first file cannot
// be written, and end blocks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "archive_builder.h"
#include "test_session.h"

namespace {

using namespace testarc;

// Builds a stored file entry from only a name and its content, leaving every other Entry field at
// its default.
Entry Stored(const std::string& name, const std::string& content) {
  Entry entry;
  entry.name = name;
  entry.data = ToBytes(content);
  return entry;
}

// A folder entry is marked by these flag bits together with the DOS directory attribute 0x10, and
// it carries no data.
Entry Folder(const std::string& name) {
  Entry entry;
  entry.name = name;
  entry.flags = 0x8000 | 0x00E0;
  entry.attributes = 0x10;
  return entry;
}

// Backslash names come out as slash paths, and Files() lists folders with a trailing slash in
// sorted order. "a/" appears although only "a\\b" is an entry. handled counts the three entries
// but not the end block.
TEST(WalkRules, FoldersAndNestedFiles) {
  Session session;
  ExtractionRun run(session, Archive({BuildEntry(Folder("empty")), BuildEntry(Folder("a\\b")),
                                      BuildEntry(Stored("a\\b\\c.txt", "c")), EndBlock()}));
  EXPECT_EQ(run.Files(), (std::vector<std::string>{"a/", "a/b/", "a/b/c.txt", "empty/"}));
  EXPECT_EQ(run.exit_code, 0) << session.host.AllErrors();
  EXPECT_EQ(run.handled, 3);
}

// The prefix is matched regardless of case and only against the last name component. That is why
// "__qel_dir\\shown.txt" comes out, while "d\\__qel_x" is skipped and leaves no "d/" behind.
// "x__qel_y" does not start with the prefix, and "__qe" is too short to match it.
TEST(WalkRules, ReservedPrefixIsNeverExtracted) {
  Session session;
  ExtractionRun run(session, Archive({BuildEntry(Stored("__QeL_setup.dat", "hidden")),
                                      BuildEntry(Stored("d\\__qel_x", "hidden")),
                                      BuildEntry(Stored("__qel_dir\\shown.txt", "shown")),
                                      BuildEntry(Stored("x__qel_y", "shown")), BuildEntry(Stored("__qe", "shown"))}));
  EXPECT_EQ(run.Files(), (std::vector<std::string>{"__qe", "__qel_dir/", "__qel_dir/shown.txt", "x__qel_y"}));
  EXPECT_EQ(run.exit_code, 0);
}

// The authenticity block comes first, so nothing after it is read. Exit code 1 reports that
// nothing was extracted.
TEST(WalkRules, AuthenticityBlockEndsTheArchive) {
  Session session;
  ExtractionRun run(session, Archive({BuildEntry(SubBlock("AV", ToBytes("sig"))), BuildEntry(Stored("f.txt", "f"))}));
  EXPECT_TRUE(run.Files().empty());
  EXPECT_EQ(run.exit_code, 1);  // nothing extracted
}

// Attribute 0x08 marks a DOS volume label. Such an entry is passed over without creating a file.
TEST(WalkRules, VolumeLabelsAreSkipped) {
  Session session;
  Entry label = Stored("LABEL", "");
  label.attributes = 0x08;
  ExtractionRun run(session, Archive({BuildEntry(label), BuildEntry(Stored("f.txt", "f"))}));
  EXPECT_EQ(run.Files(), std::vector<std::string>{"f.txt"});
}

// OverwriteAll is global, so it is reset after each pass to keep later runs at the default.
// Keeping the existing file is not an error, so the exit code stays 0.
TEST(WalkRules, ExistingFileIsKeptUnlessOverwriteAllIsSet) {
  for (bool overwrite : {false, true}) {
    Session session;
    std::filesystem::create_directory(session.folder + "/out");
    session.Write("out/f.txt", ToBytes("old"));
    OverwriteAll = overwrite;
    ExtractionRun run(session, Archive({BuildEntry(Stored("f.txt", "new")), BuildEntry(Stored("g.txt", "g"))}));
    EXPECT_EQ(ReadFile(run.Path("f.txt")), overwrite ? "new" : "old");
    EXPECT_EQ(ReadFile(run.Path("g.txt")), "g");
    EXPECT_EQ(run.exit_code, 0) << session.host.AllErrors();
    OverwriteAll = false;
  }
}

// The second entry continues the first one's data. Keeping the existing first file must therefore
// still leave the second file extracted correctly.
TEST(WalkRules, SolidRunGoesOnWhenTheFirstFileIsKept) {
  Session session;
  std::filesystem::create_directory(session.folder + "/out");
  session.Write("out/first.txt", ToBytes("mine"));
  Entry second = Stored("second.txt", "two");
  second.flags = 0x8000 | 0x0010;
  ExtractionRun run(session, Archive({BuildEntry(Stored("first.txt", "one")), BuildEntry(second)}, 0x0008));
  EXPECT_EQ(ReadFile(run.Path("first.txt")), "mine");
  EXPECT_EQ(ReadFile(run.Path("second.txt")), "two");
  EXPECT_EQ(run.exit_code, 0) << session.host.AllErrors();
}

// Both runs share one session. The first run fails with exit code 9 and a message naming the full
// path. The second, with OverwriteAll set, replaces the file with a folder.
TEST(WalkRules, FolderWhoseNameIsTakenByAFile) {
  Session session;
  std::filesystem::create_directory(session.folder + "/out");
  session.Write("out/taken", ToBytes("file"));
  ExtractionRun kept(session, Archive({BuildEntry(Folder("taken"))}));
  EXPECT_TRUE(session.host.HasError("Cannot create folder " + kept.destination + "/taken")) << session.host.AllErrors();
  EXPECT_EQ(kept.exit_code, 9);
  OverwriteAll = true;
  ExtractionRun replaced(session, Archive({BuildEntry(Folder("taken"))}));
  OverwriteAll = false;
  EXPECT_TRUE(std::filesystem::is_directory(replaced.Path("taken")));
}

// Attribute 0x21 includes the DOS read-only bit 0x01, which must leave the file with no write
// permission bits.
TEST(WalkRules, ReadOnlyAttributeIsRestored) {
  Session session;
  Entry entry = Stored("ro.txt", "r");
  entry.attributes = 0x21;
  ExtractionRun run(session, Archive({BuildEntry(entry)}));
  struct stat info {};
  ASSERT_EQ(stat(run.Path("ro.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u);
}

// RunState is global. It is restored right after the run so a pending cancel cannot leak into
// later tests.
TEST(WalkRules, CancelBeforeTheFirstEntryEndsWithAWarning) {
  Session session;
  RunState = RunStateCancel;
  ExtractionRun run(session, Archive({BuildEntry(Stored("f.txt", "f"))}));
  RunState = RunStateRunning;
  EXPECT_TRUE(run.Files().empty());
  EXPECT_EQ(run.exit_code, 1);
}

}  // namespace
