// The command line's switch tail and silent switch: quoted and unquoted program paths,
// switches inside words or quotes, blank tails, unclosed quotes, over-long tails.
#include <gtest/gtest.h>

#include <string>

#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include "shell/command_line.h"
#include "shell/run_state.h"
#include "shell/startup.h"

namespace {

struct Case {
  const char* line;
  const char* switches;
  bool silent;
};

TEST(SilentSwitch, EdgeCaseTable) {
  const Case cases[] = {
      {"\"C:\\setup.exe\" /s", " /s", true},
      {"\"C:\\setup.exe\" -S", " -S", true},
      {"\"C:\\setup.exe\" x-s", " x-s", false},
      {"\"C:\\setup.exe\" \"/s\"", " \"/s\"", false},
      {"\"C:\\setup.exe\" /sx", " /sx", false},
      {"setup.exe/s", "/s", true},
      {"setup.exe/S /D=x", "/S /D=x", true},
      {"\"C:\\setup.exe\"   ", "", false},
      {"\"C:\\set up.exe", "", false},
      {"\"C:\\set up.exe\"", "", false},
      {"setup.exe", "", false},
      {"C:\\Program Files\\setup.exe -s", " Files\\setup.exe -s", true},  // an unquoted path ends at its blank
      {"\"a\" \"x\" /s", " \"x\" /s", true},
      {"\"a\" \"x /s\" y", " \"x /s\" y", false},
      {"\"a\" -s/s", " -s/s", true},  // the slash: "/s" at the end
      {"\"a\" --s", " --s", false},
      {"\"a\" /S\t", " /S\t", false},  // only a blank or the end may follow
      {"\"a\"/s", "/s", true},
  };
  for (const Case& c : cases) {
    CommandLineSplit split;
    SplitCommandLine(c.line, split);
    EXPECT_STREQ(split.Switches, c.switches) << c.line;
    EXPECT_EQ(split.Silent, c.silent) << c.line;
  }
}

TEST(SilentSwitch, OverLongTailIsNotPassedOnButStillRead) {
  std::string line = "\"a\" /s " + std::string(2000, 'x');
  CommandLineSplit split;
  SplitCommandLine(line.c_str(), split);
  EXPECT_TRUE(split.Silent);
  EXPECT_STREQ(split.Switches, "");
  std::string fits = "\"a\"" + std::string(1022, ' ') + "y";
  SplitCommandLine(fits.c_str(), split);
  EXPECT_EQ(std::string(split.Switches).size(), 1023u);
}

TEST(SilentSwitch, ParsingFillsTheRunState) {
  ParseModuleCommandLine("\"C:\\setup.exe\" /s /x");
  EXPECT_STREQ(ModuleSwitches, " /s /x");
  EXPECT_EQ(SilentMode, 1);
  EXPECT_TRUE(SilentSwitch);
}

TEST(StartUp, ModulePathAndSfxnameNameThisProgram) {
  ModuleSwitches[0] = 0;
  SilentMode = 0;
  SilentSwitch = false;
  PrepareModuleProcess();
  ASSERT_NE(ModulePath[0], 0);
  std::filesystem::path path(ModulePath);
  EXPECT_EQ(path.stem().string(), "unit_shell_command_line");
  // The process environment that started programs inherit (the C runtime's copy of it
  // on Windows does not follow later changes).
#ifdef _WIN32
  char variable[1024] = "";
  GetEnvironmentVariableA("sfxname", variable, sizeof variable);
#else
  const char* variable = getenv("sfxname");
  ASSERT_NE(variable, nullptr);
#endif
  EXPECT_STREQ(variable, ModulePath);
  EXPECT_EQ(SilentMode, 0);  // this test program was started without "/s"
}

}  // namespace
