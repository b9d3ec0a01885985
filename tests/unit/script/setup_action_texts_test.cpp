// The text rules behind the setup actions: how a command line becomes a program and
// parameters, how a shortcut line becomes a target, arguments and a link file, and the
// names left in the registry and the temporary folder. Mistakes here start the wrong
// program, pass the wrong switches or put links and values under the wrong names.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "script/program_command.h"
#include "script/setup_names.h"
#include "script/shortcut_target.h"

namespace {

// Checks, from tables of inputs and expected outputs, how a command line is split into a program
// and its parameters, how switches are appended inside a fixed buffer, and how a shortcut line is
// split into target and arguments with a file-existence callback. It also checks which shell
// folder a kind letter picks and how link, saved-path value, temporary folder and renamed entry
// names are built. The shortcut tests answer existence through a global set pointer, which each
// test must point at its own set before it calls the splitter.
struct CommandCase {
  const char* command;
  // File is compared as a C string after the split, with quotes already removed.
  const char* file;
  // An empty string is not the same as null: a closing quote with nothing after it gives an empty
  // Parameters, while no quote and no blank gives null.
  const char* parameters;  // null: none
};

TEST(SetupCommandSplit, FileAndParametersAreCutWhereTheProgramEnds) {
  // In the unquoted case the first blank ends the file, so of two blanks one stays in the
  // parameters (" -q x"). In the quoted case the closing quote ends the file and the blank after
  // it stays (" /x y").
  const CommandCase cases[] = {
      {"setup.exe", "setup.exe", nullptr},
      {"setup.exe /s", "setup.exe", "/s"},
      {"setup.exe  -q x", "setup.exe", " -q x"},
      {"\"C:\\Program Files\\app.exe\" /x y", "C:\\Program Files\\app.exe", " /x y"},
      {"\"C:\\Program Files\\app.exe\"", "C:\\Program Files\\app.exe", ""},
      {"\"no closing quote.exe /s", "no closing quote.exe /s", nullptr},
      // A slash right after a character starts the parameters without cutting the file.
      {"run/s", "run/s", "/s"},
      {"", "", nullptr},
  };
  for (const CommandCase& c : cases) {
    // The split gets a writable copy because it may cut the text in place, so every table entry
    // must fit in 64 bytes with its terminator.
    char buffer[64];
    std::strcpy(buffer, c.command);
    ProgramCommand split = SplitProgramCommand(buffer);
    EXPECT_STREQ(split.File, c.file) << c.command;
    if (c.parameters == nullptr) {
      EXPECT_EQ(split.Parameters, nullptr) << c.command;
    } else {
      // ASSERT stops here so that the next check never reads a null pointer.
      ASSERT_NE(split.Parameters, nullptr) << c.command;
      EXPECT_STREQ(split.Parameters, c.parameters) << c.command;
    }
  }
}

TEST(SetupCommandSwitches, TailIsAppendedAfterOneBlankAndNeverPastTheBuffer) {
  char command[32] = "setup.exe";
  // An empty tail leaves the command as it is and still reports success.
  EXPECT_TRUE(AppendModuleSwitches(command, sizeof command, ""));
  EXPECT_STREQ(command, "setup.exe");
  EXPECT_TRUE(AppendModuleSwitches(command, sizeof command, " /s"));
  EXPECT_STREQ(command, "setup.exe /s");
  // A tail without a leading blank gets one inserted, while " /s" above already had one and got
  // none added.
  EXPECT_TRUE(AppendModuleSwitches(command, sizeof command, "/q"));
  EXPECT_STREQ(command, "setup.exe /s /q");

  // 31 characters fit a 32-byte buffer, 32 do not: the command stays as it was.
  char full[32] = "abcdefghijklmnopqrstuvwxyz";
  // 26 letters plus " 1234" is 31 characters, which fits 32 bytes with the terminator.
  EXPECT_TRUE(AppendModuleSwitches(full, sizeof full, " 1234"));
  EXPECT_EQ(std::strlen(full), 31u);
  char over[32] = "abcdefghijklmnopqrstuvwxyz";
  // "12345" gets a blank put in front: 26 + 1 + 5 = 32 characters need 33 bytes, so the append
  // fails and leaves the buffer unchanged.
  EXPECT_FALSE(AppendModuleSwitches(over, sizeof over, "12345"));
  EXPECT_STREQ(over, "abcdefghijklmnopqrstuvwxyz");
}

// Exists is passed as a plain function with no context, so it reads the set through this pointer.
// Each test points it at its own local set, and it keeps pointing there after that test returns.
const std::set<std::string>* existing_files;
bool Exists(const char* name) { return existing_files->count(name) != 0; }

struct TargetCase {
  const char* text;
  const char* target;
  const char* arguments;
};

TEST(ShortcutTargetSplit, ProgramAndArgumentsFollowQuotesAndExistingFiles) {
  // "C:\\my" exists too, so in the entry with "-v   2" an earlier split also finds a file, yet the
  // later one wins.
  const std::set<std::string> files = {"C:\\app\\run.exe", "C:\\my app\\tool.exe", "C:\\my"};
  existing_files = &files;
  const TargetCase cases[] = {
      {"\"C:\\my app\\tool.exe\" -a b", "C:\\my app\\tool.exe", " -a b"},
      {"\"C:\\unclosed\\x.exe -a", "C:\\unclosed\\x.exe -a", ""},
      {"C:\\my app\\tool.exe", "C:\\my app\\tool.exe", ""},
      // The last split before which a file exists wins, blanks after it are dropped.
      {"C:\\my app\\tool.exe   -v   2", "C:\\my app\\tool.exe", "-v   2"},
      {"C:\\app\\run.exe/x", "C:\\app\\run.exe", "/x"},
      {"C:\\nothing here.exe", "C:\\nothing here.exe", ""},
  };
  for (const TargetCase& c : cases) {
    char target[260];
    char arguments[260];
    // The one size is used for both outputs, so both buffers must be the same size.
    SplitShortcutTarget(c.text, Exists, target, arguments, sizeof target);
    EXPECT_STREQ(target, c.target) << c.text;
    EXPECT_STREQ(arguments, c.arguments) << c.text;
  }
}

TEST(ShortcutTargetSplit, OutputsAreCutToTheirBuffers) {
  const std::set<std::string> none;
  existing_files = &none;
  // With an empty set only the quotes decide: 100 x's for the target and 100 y's (after one blank)
  // for the arguments.
  std::string long_text = "\"" + std::string(100, 'x') + "\" " + std::string(100, 'y');
  char target[16];
  char arguments[16];
  SplitShortcutTarget(long_text.c_str(), Exists, target, arguments, sizeof target);
  // Each 16-byte buffer keeps 15 characters and the terminator.
  EXPECT_EQ(std::strlen(target), 15u);
  EXPECT_EQ(std::strlen(arguments), 15u);
}

TEST(ShortcutFolders, KindLetterChoosesTheShellFolder) {
  // "P" and "program" both give the program menu, so the first letter decides regardless of case.
  // Unknown or empty kinds fall back to the desktop.
  EXPECT_EQ(ShortcutFolderId("P"), kFolderProgramMenu);
  EXPECT_EQ(ShortcutFolderId("program"), kFolderProgramMenu);
  EXPECT_EQ(ShortcutFolderId("s"), kFolderStartMenu);
  EXPECT_EQ(ShortcutFolderId("t"), kFolderStartup);
  EXPECT_EQ(ShortcutFolderId("D"), kFolderDesktop);
  EXPECT_EQ(ShortcutFolderId("x"), kFolderDesktop);
  EXPECT_EQ(ShortcutFolderId(""), kFolderDesktop);
}

TEST(ShortcutLinkFiles, NamedAfterTheShortcutNameOrTheTarget) {
  char link[64];
  // With an empty name, the target's file name after its last backslash gets ".lnk" and is joined
  // to the folder, which already ends in a backslash.
  ASSERT_TRUE(ShortcutLinkFile("C:\\Desk\\", "", "C:\\app\\run.exe", link, sizeof link));
  EXPECT_STREQ(link, "C:\\Desk\\run.exe.lnk");
  ASSERT_TRUE(ShortcutLinkFile("C:\\Desk\\Sub\\", "Demo", "C:\\app\\run.exe", link, sizeof link));
  EXPECT_STREQ(link, "C:\\Desk\\Sub\\Demo.lnk");
  // The name's folder part is dropped, and an existing ".LNK" in any case is not added again.
  ASSERT_TRUE(ShortcutLinkFile("C:\\Desk\\", "x\\Demo.LNK", "run.exe", link, sizeof link));
  EXPECT_STREQ(link, "C:\\Desk\\Demo.LNK");
  // 22 folder characters plus 27 for "a-long-program-name.exe.lnk" make 49, more than a 40-byte
  // buffer holds.
  EXPECT_FALSE(ShortcutLinkFile("C:\\A very long folder\\", "", "C:\\app\\a-long-program-name.exe", link, 40));
}

TEST(SetupNames, SavedPathValueNameHasNoSeparators) {
  char name[64];
  SavedPathValueName("C:\\Program Files/Demo", name);
  // Each ':' , '\\' and '/' becomes '%', so "C:\\" turns into "C%%".
  EXPECT_STREQ(name, "C%%Program Files%Demo");
  SavedPathValueName("", name);
  EXPECT_STREQ(name, "");
}

TEST(SetupNames, TemporaryAndRenamedNames) {
  char name[32];
  ASSERT_TRUE(TempFolderName("C:\\Temp\\", 0, name, sizeof name));
  // The number is written in decimal straight after the fixed prefix, with no padding.
  EXPECT_STREQ(name, "C:\\Temp\\QelSFX0");
  ASSERT_TRUE(TempFolderName("C:\\Temp\\", 17, name, sizeof name));
  EXPECT_STREQ(name, "C:\\Temp\\QelSFX17");
  // 25 folder characters, 6 for the prefix and 5 digits make 36, more than 31, so the call fails.
  EXPECT_FALSE(TempFolderName("C:\\A folder far too long\\", 12345, name, sizeof name));
  ASSERT_TRUE(RenamedEntryName("C:\\d\\f.dll", 2, name, sizeof name));
  // ".2.tmp" is appended to the full path, dot and number first.
  EXPECT_STREQ(name, "C:\\d\\f.dll.2.tmp");
}

}  // namespace
