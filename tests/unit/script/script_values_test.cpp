// Values of Path and TempMode: environment expansion (incl. the module's own sfxname),
// default-path resolution, saved paths, the temporary-mode question in both spellings.
#include <string>
#include <vector>

#include "tests/unit/script/script_fixture.h"

namespace {

using Calls = std::vector<std::string>;

TEST_F(ScriptTest, ValuesAreExpandedButNamesAreNot) {
  host.environment["sfxname"] = "C:\\dl\\setup.exe";
  host.environment["T"] = "Title";
  // Only values are expanded. The undefined variable stays as written, and the line "%T%=no" is
  // not taken as Title.
  Run(PassDialog, "Title=From %sfxname% %undefined%\n%T%=no\n");
  EXPECT_EQ(host.calls, (Calls{"caption:From C:\\dl\\setup.exe %undefined%"}));
}

TEST_F(ScriptTest, ValueThatExpandsBeyondItsBufferIsUsedAsWritten) {
  host.environment["BIG"] = std::string(ScriptFieldSize, 'b');
  // When the expansion would not fit in ScriptFieldSize, the value is kept unexpanded.
  Run(PassDialog, "Title=%BIG%\n");
  EXPECT_EQ(host.calls, (Calls{"caption:%BIG%"}));
}

TEST_F(ScriptTest, PathResolution) {
  struct Case {
    const char* value;
    bool readable;
    const char* expected;
  };
  // A relative value, even an empty one, is appended to the program files folder after a
  // backslash. Quotes are removed, and ".\\" is stripped to leave a relative path. A leading
  // backslash or a drive letter keeps the value as it is, and an unreadable folder leaves the
  // value relative.
  const Case cases[] = {
      {"MyApp", true, "C:\\Program Files\\MyApp"},
      {"", true, "C:\\Program Files\\"},
      {"\"My App\"", true, "C:\\Program Files\\My App"},
      {".\\here", true, "here"},
      {"\\root\\x", true, "\\root\\x"},
      {"D:\\Games", true, "D:\\Games"},
      {"\"D:\\Quoted\"", true, "D:\\Quoted"},
      {"MyApp", false, "MyApp"},
  };
  for (const auto& c : cases) {
    host.calls.clear();
    host.program_files_readable = c.readable;
    std::string script = std::string("Path=") + c.value + "\n";
    Run(PassDialog, script.c_str());
    EXPECT_STREQ(DefaultDestination, c.expected) << c.value;
    // With no saved path, each resolved path is shown once and offered once.
    EXPECT_EQ(host.calls, (Calls{std::string("show:") + c.expected, std::string("choice:") + c.expected}));
  }
}

TEST_F(ScriptTest, ProgramFilesWithTrailingBackslashGetsNoSecondOne) {
  // Only one backslash ends up between the folder and the value.
  host.program_files = "C:\\Apps\\";
  Run(PassDialog, "Path=X\n");
  EXPECT_STREQ(DefaultDestination, "C:\\Apps\\X");
}

TEST_F(ScriptTest, SavedPathIsShownAndOfferedAfterTheDefault) {
  // The saved path becomes the shown path, but DefaultDestination stays the script's value. The
  // choices list the default first and then the saved path.
  actions.saved_paths["C:\\Dest"] = "E:\\Chosen";
  Run(PassDialog, "Path=C:\\Dest\n");
  EXPECT_STREQ(DefaultDestination, "C:\\Dest");
  EXPECT_EQ(host.calls, (Calls{"show:E:\\Chosen", "choice:C:\\Dest", "choice:E:\\Chosen"}));
}

TEST_F(ScriptTest, TempModeQuestionSpellingsAskTheSameThing) {
  // The "text@caption" form and the quoted two-argument form give the same question and caption,
  // and "\\n" becomes a newline in both.
  const char* scripts[] = {
      "TempMode=Install now?\\nReally@Question\n",
      "TempMode=\"Install now?\\nReally\",Question\n",
  };
  for (const char* script : scripts) {
    actions.calls.clear();
    Run(PassTempFolder, script);
    EXPECT_EQ(actions.calls, (Calls{"temp?Install now?\nReally|Question"})) << script;
  }
}

TEST_F(ScriptTest, TempModeAtSignWithEmptyCaptionFallsBackToArguments) {
  // An '@' with nothing after it does not count as the separator, so the value is split as
  // arguments: the question is "Go on?@" and the caption is empty.
  Run(PassTempFolder, "TempMode=Go on?@\n");
  EXPECT_EQ(actions.calls, (Calls{"temp?Go on?@|"}));
}

TEST_F(ScriptTest, TempModeAsksNothingWithoutValueOrAfterTheSilentSwitch) {
  Run(PassTempFolder, "TempMode\n");
  // Once SilentSwitch is set the question is dropped, and plain "temp" is recorded.
  SilentSwitch = true;
  Run(PassTempFolder, "TempMode=Sure?@Q\n");
  EXPECT_EQ(actions.calls, (Calls{"temp", "temp"}));
}

}  // namespace
