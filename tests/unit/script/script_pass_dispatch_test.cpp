// Each command acts only in its own pass; Silent and Overwrite act in every pass; names
// match keywords whole and without case; actions are skipped when no actions are given.
#include <string>
#include <vector>

#include "tests/unit/script/script_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// One command of each kind serves every pass. The License block line "Agree" is also read as a
// command and matches nothing. ExtSign leads to no recorded call in any pass.
constexpr char kEveryCommand[] =
    "Delete=*.bak\r\n"
    "Title=My title\r\n"
    "Path=C:\\Dest\r\n"
    "Setup=setup.exe /q\r\n"
    "TempMode\r\n"
    "License=Terms\r\n"
    "{\r\nAgree\r\n}\r\n"
    "Presetup=pre.exe\r\n"
    "ExtSign=whatever\r\n"
    "Shortcut=D, app.exe, Sub, Desc, Name, app.ico\r\n"
    "SavePath\r\n";

TEST_F(ScriptTest, EachPassPerformsOnlyItsOwnCommands) {
  struct PassCase {
    ScriptPass pass;
    Calls host_calls;
    Calls action_calls;
  };
  // PassInit only sets flags and records nothing. Path in the dialog pass shows the path and then
  // offers it. TempMode without a value records plain "temp".
  const PassCase cases[] = {
      {PassInit, {}, {}},
      {PassDialog, {"caption:My title", "show:C:\\Dest", "choice:C:\\Dest"}, {}},
      {PassLicense, {"caption:Terms"}, {}},
      {PassTempFolder, {}, {"temp"}},
      {PassPresetup, {}, {"presetup:pre.exe"}},
      {PassDelete, {}, {"delete:*.bak"}},
      {PassShortcut, {}, {"shortcut|D|app.exe|Sub|Desc|Name|app.ico"}},
      {PassSetup, {}, {"setup:setup.exe /q"}},
  };
  for (const auto& c : cases) {
    // The logs are cleared per case, because the fixture resets state only around the whole test
    // and not between Run calls.
    host.calls.clear();
    actions.calls.clear();
    Run(c.pass, kEveryCommand);
    EXPECT_EQ(host.calls, c.host_calls) << "pass " << c.pass;
    EXPECT_EQ(actions.calls, c.action_calls) << "pass " << c.pass;
  }
}

TEST_F(ScriptTest, InitPassSetsTempModeAndSavePathFlagsOnly) {
  Run(PassInit, kEveryCommand);
  EXPECT_TRUE(TempModeActive);
  EXPECT_TRUE(SavePathEnabled);
  // Silent mode becomes 2 only because it was 0 before, as the next test shows.
  EXPECT_EQ(SilentMode, 2) << "temporary mode starts by itself when nothing else was set";
  EXPECT_EQ(DialogText, nullptr);
  EXPECT_EQ(LicenseText, nullptr);
}

TEST_F(ScriptTest, TempModeKeepsAnExplicitSilentMode) {
  SilentMode = 1;
  Run(PassInit, "TempMode\n");
  EXPECT_EQ(SilentMode, 1);
}

TEST_F(ScriptTest, FlagsOfOtherPassesAreNotSet) {
  Run(PassDialog, "TempMode\nSavePath\n");
  EXPECT_FALSE(TempModeActive);
  EXPECT_FALSE(SavePathEnabled);
  EXPECT_EQ(SilentMode, 0);
}

TEST_F(ScriptTest, KeywordsIgnoreCaseButNotBlanks) {
  // Only "PATH" and "title" match. A blank before "=", a blank before the name, or extra letters
  // all make the name differ from the keyword.
  Run(PassDialog, "PATH=C:\\A\ntitle=t1\nTitle =t2\n Title=t3\nTitles=t4\n");
  EXPECT_EQ(host.calls, (Calls{"show:C:\\A", "choice:C:\\A", "caption:t1"}));
}

TEST_F(ScriptTest, WithoutActionsTheDialogEffectsStillHappen) {
  // With null actions the Setup line does nothing, while the dialog pass still reaches the host.
  ExecuteScript(host, nullptr, PassDialog, "Title=T\nPath=\\x\n");
  ExecuteScript(host, nullptr, PassSetup, "Setup=x.exe\n");
  EXPECT_EQ(host.calls, (Calls{"caption:T", "show:\\x", "choice:\\x"}));
}

TEST_F(ScriptTest, NullScriptDoesNothing) {
  Run(PassDialog, nullptr);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ScriptTest, EmptyTitleGivesAnEmptyCaption) {
  // Title without "=" still sets a caption, an empty one.
  Run(PassDialog, "Title\n");
  EXPECT_EQ(host.calls, (Calls{"caption:"}));
}

}  // namespace
