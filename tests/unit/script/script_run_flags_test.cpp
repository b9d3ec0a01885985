// Silent and Overwrite in every pass: first digit only, the command line's silent switch
// wins, the last line of a pass wins, unknown values change nothing.
#include "tests/unit/script/script_fixture.h"

namespace {

TEST_F(ScriptTest, SilentValues) {
  struct Case {
    const char* script;
    int before, after;
  };
  // A Silent with no value or a non-digit first character means 2, and only the first digit
  // counts, so "12" gives 1. With 1 already set, "Silent=0" leaves 1, while with 2 set, "Silent=9"
  // gives 9. Each row is checked in three passes.
  const Case cases[] = {
      {"Silent\n", 0, 2},      {"Silent=1\n", 0, 1}, {"Silent=0\n", 0, 0}, {"Silent=0\n", 1, 1},
      {"Silent=12\n", 0, 1},   {"Silent=x\n", 0, 2}, {"Silent=\n", 0, 2},  {"Silent=2\nSilent=0\n", 0, 0},
      {"Silent=9\n", 2, 9},    {"silent=3\n", 0, 3},
  };
  for (const auto& c : cases) {
    for (ScriptPass pass : {PassInit, PassDialog, PassSetup}) {
      SilentMode = c.before;
      Run(pass, c.script);
      EXPECT_EQ(SilentMode, c.after) << c.script << " pass " << pass;
    }
  }
}

TEST_F(ScriptTest, OverwriteValues) {
  struct Case {
    const char* value;
    bool all_before, skip_before, all_after, skip_after;
  };
  // Without a value, Overwrite sets overwrite-all and clears skip. 1 sets overwrite-all, 0 clears
  // both, 2 sets skip only, and 3 leaves both flags as they were.
  const Case cases[] = {
      {"Overwrite\n", false, true, true, false},    {"Overwrite=1\n", false, false, true, false},
      {"Overwrite=0\n", true, false, false, false}, {"Overwrite=2\n", true, false, false, true},
      {"Overwrite=3\n", true, false, true, false},  {"Overwrite=3\n", false, true, false, true},
  };
  for (const auto& c : cases) {
    OverwriteAll = c.all_before;
    SkipAllExisting = c.skip_before;
    Run(PassDelete, c.value);
    EXPECT_EQ(OverwriteAll, c.all_after) << c.value;
    EXPECT_EQ(SkipAllExisting, c.skip_after) << c.value;
  }
}

}  // namespace
