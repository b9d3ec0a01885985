// Catches failed runs that leave half-written output or damage what was there: a
// failing `qel a` or `qel sfx` keeps an existing archive as it was and creates nothing.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include "qel_runner.h"

namespace qel_test {
namespace {

// Only the entries directly inside root are compared, not recursively, and order does not matter
// because both lists are sorted. expected is taken by value, so sorting it leaves the caller's
// list alone. Names go through u8string so non-ASCII names compare as UTF-8 bytes.
bool OnlyTheseFiles(const fs::path& root, std::vector<std::string> expected) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    const std::u8string name = entry.path().filename().u8string();
    found.emplace_back(name.begin(), name.end());
  }
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  return found == expected;
}

TEST(NoPartialArchives, MissingInputKeepsTheOldArchive) {
  const fs::path root = FreshFolder("missing-input");
  WriteBytes(root / "a.txt", "a");
  ASSERT_EQ(RunQel({"a", "out.qel", "a.txt"}, root).exit_code, 0);
  const std::vector<uint8_t> before = ReadBytes(root / "out.qel");
  const QelRun run = RunQel({"a", "out.qel", "a.txt", "no-such-file"}, root);
  // A missing input is exit code 6 with a Cannot open message. The old archive must stay byte for
  // byte as it was, and no temporary file may be left beside it.
  EXPECT_EQ(run.exit_code, 6) << run.output;
  EXPECT_NE(run.output.find("Cannot open"), std::string::npos) << run.output;
  EXPECT_EQ(ReadBytes(root / "out.qel"), before);
  EXPECT_TRUE(OnlyTheseFiles(root, {"a.txt", "out.qel"}));
}

TEST(NoPartialArchives, RefusedStubsCreateNothing) {
  const fs::path root = FreshFolder("refused-stub");
  WriteBytes(root / "a.txt", "a");
  // tiny.exe is too short to hold much, and marked.exe already carries the marker bytes quoted at
  // the line that builds marker.
  WriteBytes(root / "tiny.exe", "MZ!");
  WriteBytes(root / "marked.exe", std::string("MZ....Qel!\x1A\x07", 12) + std::string(1, '\0') + "rest");
  // 0x80000 bytes, which is 524288, of 'M' make an oversized stub.
  WriteBytes(root / "huge.exe", std::string(0x80000, 'M'));
  // absent.exe does not exist. Every stub must be refused and setup.exe must not appear.
  for (const char* module : {"tiny.exe", "marked.exe", "huge.exe", "absent.exe"}) {
    const QelRun run = RunQel({"a", "--sfx", module, "setup.exe", "a.txt"}, root);
    EXPECT_NE(run.exit_code, 0) << module;
    EXPECT_FALSE(fs::exists(root / "setup.exe")) << module;
  }
  // absent.exe must not have been created by the failed run.
  EXPECT_TRUE(OnlyTheseFiles(root, {"a.txt", "tiny.exe", "marked.exe", "huge.exe"}));
}

TEST(NoPartialArchives, SfxOfSomethingThatIsNoArchive) {
  const fs::path root = FreshFolder("sfx-no-archive");
  WriteBytes(root / "module.exe", std::string(100, 'M'));
  WriteBytes(root / "a.txt", "a");
  ASSERT_EQ(RunQel({"a", "good.qel", "a.txt"}, root).exit_code, 0);
  const std::vector<uint8_t> good = ReadBytes(root / "good.qel");
  // The length constructor keeps the trailing NUL, which a plain string literal would drop, so
  // marker holds all 7 bytes.
  const std::string marker("Qel!\x1A\x07\0", 7);
  std::string damaged(good.begin(), good.end());
  damaged[9] ^= 1;  // main header type
  const std::map<std::string, std::string> inputs = {
      {"notes.txt", "no marker in here"},
      {"marker-only.txt", "text that quotes " + marker + " and ends"},
      {"truncated.qel", std::string(good.begin(), good.begin() + 12)},
      {"damaged.qel", damaged},
  };
  for (const auto& [name, bytes] : inputs) {
    WriteBytes(root / name, bytes);
    const QelRun run = RunQel({"sfx", "module.exe", name, "setup.exe"}, root);
    EXPECT_EQ(run.exit_code, 2) << name << run.output;
    EXPECT_FALSE(fs::exists(root / "setup.exe")) << name;
  }
}

TEST(NoPartialArchives, FolderGivenWhereAFileBelongsIsAnOpenError) {
  const fs::path root = FreshFolder("folder-as-file");
  WriteBytes(root / "a.txt", "a");
  WriteBytes(root / "module.exe", std::string(100, 'M'));
  fs::create_directories(root / "folder");
  ASSERT_EQ(RunQel({"a", "plain.qel", "a.txt"}, root).exit_code, 0);
  // A folder stands in for the sfx module, the language table, the stub and the comment file. Each
  // case must be exit code 6 with Cannot open folder, and must create no output.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"sfx", "folder", "plain.qel", "setup.exe"},
           {"sfx", "--lang", "folder", "module.exe", "plain.qel", "setup.exe"},
           {"a", "--sfx", "folder", "setup.exe", "a.txt"},
           {"a", "--comment", "folder", "setup.exe", "a.txt"}}) {
    const QelRun run = RunQel(args, root);
    // args[1] names the case, or shows --lang for the table case.
    EXPECT_EQ(run.exit_code, 6) << args[1] << run.output;
    EXPECT_NE(run.output.find("Cannot open folder"), std::string::npos) << args[1] << run.output;
  }
  EXPECT_TRUE(OnlyTheseFiles(root, {"a.txt", "module.exe", "folder", "plain.qel"}));
}

TEST(NoPartialArchives, ArchiveInsideItsOwnInputIsNotStored) {
  const fs::path root = FreshFolder("self-inclusion");
  WriteBytes(root / "in" / "a.txt", "a");
  ASSERT_EQ(RunQel({"a", "in/out.qel", "in"}, root).exit_code, 0);
  // The second run finds in/out.qel inside its own input folder and must not store it. The listing
  // must name no out.qel and stay at 2 entries.
  ASSERT_EQ(RunQel({"a", "in/out.qel", "in"}, root).exit_code, 0);
  const QelRun list = RunQel({"l", "in/out.qel"}, root);
  EXPECT_EQ(list.output.find("out.qel"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("2 entries"), std::string::npos) << list.output;
}

TEST(NoPartialArchives, ArchiveNamedAmongTheInputsIsRefused) {
  const fs::path root = FreshFolder("archive-as-input");
  WriteBytes(root / "notes.txt", "precious");
  WriteBytes(root / "b.txt", "b");
  fs::create_directories(root / "sub");
  // The archive's own path is given four ways: the same string, a ./ prefix, a sub/.. detour, and
  // ../ after -C sub. All must be recognised as the same file, so the test depends on path
  // resolution, not on string equality.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"a", "notes.txt", "notes.txt"},
           {"a", "notes.txt", "b.txt", "./notes.txt"},
           {"a", "notes.txt", "sub/../notes.txt"},
           {"a", "-C", "sub", "notes.txt", "../notes.txt"}}) {
    const QelRun run = RunQel(args, root);
    EXPECT_EQ(run.exit_code, 2) << args.back() << run.output;
    EXPECT_NE(run.output.find("notes.txt is the archive being written"), std::string::npos) << run.output;
    const std::vector<uint8_t> kept = ReadBytes(root / "notes.txt");
    // The refused run must not have truncated or rewritten notes.txt.
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "precious") << args.back();
  }
  EXPECT_TRUE(OnlyTheseFiles(root, {"notes.txt", "b.txt", "sub"}));
}

TEST(NoPartialArchives, OutputOntoAFileItIsMadeFromIsRefused) {
  const fs::path root = FreshFolder("output-onto-input");
  const std::map<std::string, std::string> inputs = {
      {"a.txt", "a"},
      {"module.exe", std::string(100, 'M')},
      {"table.txt", "***messages***\n"},
      {"comment.txt", ";setup"},
      {"pw.txt", "secret\n"},
  };
  for (const auto& [name, bytes] : inputs) WriteBytes(root / name, bytes);
  ASSERT_EQ(RunQel({"a", "plain.qel", "a.txt"}, root).exit_code, 0);
  const std::vector<uint8_t> plain = ReadBytes(root / "plain.qel");
  // In each command the output is one of its own inputs: the module (also spelled ./module.exe),
  // the language table, the comment file or the password file. After every command all inputs are
  // reread, and plain.qel is checked once at the end.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"sfx", "module.exe", "plain.qel", "module.exe"},
           {"sfx", "module.exe", "plain.qel", "./module.exe"},
           {"sfx", "--lang", "table.txt", "module.exe", "plain.qel", "table.txt"},
           {"a", "--sfx", "module.exe", "module.exe", "a.txt"},
           {"a", "--sfx", "module.exe", "--lang", "table.txt", "table.txt", "a.txt"},
           {"a", "--comment", "comment.txt", "comment.txt", "a.txt"},
           {"a", "--password-file", "pw.txt", "pw.txt", "a.txt"}}) {
    const QelRun run = RunQel(args, root);
    // args[2] tells the cases apart in the failure message.
    EXPECT_EQ(run.exit_code, 2) << args[0] << " " << args[2] << run.output;
    for (const auto& [name, bytes] : inputs) {
      const std::vector<uint8_t> now = ReadBytes(root / name);
      EXPECT_EQ(std::string(now.begin(), now.end()), bytes) << name << " after " << args[0] << " " << args[2];
    }
  }
  EXPECT_EQ(ReadBytes(root / "plain.qel"), plain);
}

TEST(NoPartialArchives, BaseFolderOptionNamesEntriesFromThere) {
  const fs::path root = FreshFolder("base-folder");
  WriteBytes(root / "stage" / "bin" / "app.exe", "app");
  const QelRun add = RunQel({"a", "-C", "stage", "out.qel", "."}, root);
  ASSERT_EQ(add.exit_code, 0) << add.output;
  const QelRun list = RunQel({"l", "out.qel"}, root);
  // The listing prints each name after a space, with backslash separators, and entries start below
  // stage, not at it.
  EXPECT_NE(list.output.find(" bin\\app.exe\n"), std::string::npos) << list.output;
  EXPECT_EQ(list.output.find("stage"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("2 entries"), std::string::npos) << list.output;
}

TEST(NoPartialArchives, NonAsciiArgumentsReachTheFileSystem) {
  const fs::path root = FreshFolder("non-ascii-arguments");
  const std::string folder = "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";  // Cyrillic
  // FromUtf8 builds the path from the UTF-8 bytes on every platform.
  WriteBytes(root / FromUtf8(folder) / "f.txt", "f");
  const std::string archive = "caf\xC3\xA9.qel";
  ASSERT_EQ(RunQel({"a", archive, folder}, root).exit_code, 0);
  EXPECT_TRUE(fs::exists(root / FromUtf8(archive)));
  // The literal is split in two because b and e are hex digits and would otherwise join the \xBC
  // escape.
  ASSERT_EQ(RunQel({"x", "-o", "\xC3\xBC" "ber", archive}, root).exit_code, 0);
  EXPECT_TRUE(fs::exists(root / FromUtf8("\xC3\xBC" "ber") / FromUtf8(folder) / "f.txt"));
}

TEST(NoPartialArchives, UpLevelAndRootedPathsAreStoredRelative) {
  const fs::path root = FreshFolder("up-level");
  WriteBytes(root / "data" / "a.txt", "a");
  fs::create_directories(root / "work");
  const QelRun add = RunQel({"a", "out.qel", "../data/a.txt"}, root / "work");
  EXPECT_EQ(add.exit_code, 0) << add.output;
  const QelRun list = RunQel({"l", "out.qel"}, root / "work");
  EXPECT_NE(list.output.find(" data\\a.txt\n"), std::string::npos) << list.output;
  EXPECT_EQ(list.output.find("..\\"), std::string::npos) << list.output;
}

#ifndef _WIN32
TEST(NoPartialArchives, PipesArePassedOverWithoutHanging) {
  const fs::path root = FreshFolder("fifo");
  WriteBytes(root / "in" / "a.txt", "a");
  // Opening a FIFO for reading blocks until a writer appears. The pipe must be passed over with a
  // warning, exit code 1, while the rest of the archive still tests clean.
  ASSERT_EQ(mkfifo((root / "in" / "pipe").c_str(), 0600), 0);
  const QelRun run = RunQel({"a", "out.qel", "in"}, root);
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("not a regular file"), std::string::npos) << run.output;
  EXPECT_EQ(RunQel({"t", "out.qel"}, root).exit_code, 0);
}

TEST(NoPartialArchives, OutputThroughALinkReplacesTheLinkedFile) {
  const fs::path root = FreshFolder("output-link");
  WriteBytes(root / "a.txt", "a");
  WriteBytes(root / "module.exe", std::string(100, 'M'));
  ASSERT_EQ(RunQel({"a", "plain.qel", "a.txt"}, root).exit_code, 0);
  WriteBytes(root / "real" / "out.bin", "old");
  fs::create_symlink("real/out.bin", root / "link.bin");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"a", "link.bin", "a.txt"}, {"sfx", "module.exe", "plain.qel", "link.bin"}}) {
    const QelRun run = RunQel(args, root);
    EXPECT_EQ(run.exit_code, 0) << args[0] << run.output;
    // Writing through the link must replace real/out.bin and keep link.bin a link, not turn it
    // into a regular file.
    EXPECT_TRUE(fs::is_symlink(root / "link.bin")) << args[0];
    EXPECT_EQ(RunQel({"t", "real/out.bin"}, root).exit_code, 0) << args[0];
  }
  // No temporary file may be left either beside the link or in real.
  EXPECT_TRUE(OnlyTheseFiles(root, {"a.txt", "module.exe", "plain.qel", "real", "link.bin"}));
  EXPECT_TRUE(OnlyTheseFiles(root / "real", {"out.bin"}));
}

TEST(NoPartialArchives, OutputOntoAPipeOrADanglingLinkIsRefused) {
  const fs::path root = FreshFolder("output-special");
  WriteBytes(root / "a.txt", "a");
  WriteBytes(root / "module.exe", std::string(100, 'M'));
  ASSERT_EQ(RunQel({"a", "plain.qel", "a.txt"}, root).exit_code, 0);
  ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
  // The dangling link points into a folder that does not exist.
  fs::create_symlink("nowhere/out.qel", root / "dangling");
  for (const char* target : {"pipe", "dangling"}) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"a", target, "a.txt"}, {"sfx", "module.exe", "plain.qel", target}}) {
      const QelRun run = RunQel(args, root);
      // Both a pipe and a dangling link as output must be exit code 9 with Cannot create.
      EXPECT_EQ(run.exit_code, 9) << target << " " << args[0] << run.output;
      EXPECT_NE(run.output.find("Cannot create"), std::string::npos) << run.output;
    }
  }
  // symlink_status does not follow links, so this checks that the pipe itself is still a FIFO.
  EXPECT_EQ(fs::symlink_status(root / "pipe").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_symlink(root / "dangling"));
  EXPECT_TRUE(OnlyTheseFiles(root, {"a.txt", "module.exe", "plain.qel", "pipe", "dangling"}));
}

TEST(NoPartialArchives, WriteFailureKeepsTheOldArchive) {
  const fs::path root = FreshFolder("write-failure");
  WriteBytes(root / "a.txt", "a");
  WriteBytes(root / "module.exe", std::string(100, 'M'));
  std::string noise(300000, '\0');
  uint32_t x = 1;
  // A fixed-seed linear congruential generator fills the noise, so every run sees the same bytes.
  // The -m3 case needs its compressed output to exceed the limit as well.
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  WriteBytes(root / "big.bin", noise);
  // big.qel, stored with -m0, is the archive the sfx case copies.
  ASSERT_EQ(RunQel({"a", "-m0", "big.qel", "big.bin"}, root).exit_code, 0);
  ASSERT_EQ(RunQel({"a", "old.qel", "a.txt"}, root).exit_code, 0);
  const std::vector<uint8_t> old = ReadBytes(root / "old.qel");
  // A file size limit of 100 KB makes every larger write fail as a full disk would.
  for (const char* command : {"a -m0 old.qel big.bin", "a -m3 old.qel big.bin", "sfx module.exe big.qel old.qel"}) {
    // trap '' XFSZ ignores the file-size signal, so a write past the limit fails with an error
    // instead of killing the process, and qel must turn that into exit code 5.
    const std::string script = "cd '" + root.string() + "' && trap '' XFSZ && ulimit -f 100 && '" QEL_BINARY "' " +
                               command + " 2>/dev/null";
    const int status = std::system(script.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 5) << command;
    EXPECT_EQ(ReadBytes(root / "old.qel"), old) << command;
    // The failed write must leave no temporary file behind, and old.qel must be unchanged.
    EXPECT_TRUE(OnlyTheseFiles(root, {"a.txt", "module.exe", "big.bin", "big.qel", "old.qel"})) << command;
  }
}

TEST(NoPartialArchives, InterruptRemovesTheUnfinishedArchive) {
  const fs::path root = FreshFolder("interrupt");
  WriteBytes(root / "big", "");
  // The size is 2^32 + 1, which is more than 32 bits can hold.
  fs::resize_file(root / "big", (uint64_t{1} << 32) + 1);  // sparse: cheap to make, slow to copy
  // qel runs in the background and gets SIGINT after half a second. wait returns its status, and
  // exit passes it on to system.
  const std::string script = "cd '" + root.string() + "' && { '" QEL_BINARY "' a out.qel big & pid=$!; sleep 0.5; "
                             "kill -INT $pid; wait $pid; exit $?; }";
  const int status = std::system(script.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 255);
  // The unfinished out.qel and any temporary files must be gone, with only the input left.
  EXPECT_TRUE(OnlyTheseFiles(root, {"big"}));
  // The big file is removed here, because FreshFolder clears the folder only when this test runs
  // again.
  fs::remove(root / "big");
}
#endif

TEST(NoPartialArchives, CommandLineMistakesAreFatal) {
  const fs::path root = FreshFolder("usage");
  // The mistakes are: no archive, no inputs, an out-of-range method, an unknown option, an unknown
  // command, x without an archive, and sfx with one argument.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"a"}, {"a", "only-archive.qel"}, {"a", "-m9", "x.qel", "y"}, {"a", "--bogus", "x.qel", "y"},
           {"frobnicate"}, {"x"}, {"sfx", "one"}}) {
    const QelRun run = RunQel(args, root);
    EXPECT_EQ(run.exit_code, 2) << args[0] << run.output;
  }
  // root starts empty, so any file found here was created by a failed run.
  EXPECT_TRUE(OnlyTheseFiles(root, {}));
}

}  // namespace
}  // namespace qel_test
