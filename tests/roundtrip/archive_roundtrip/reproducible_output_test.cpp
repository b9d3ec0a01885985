// Catches archives that depend on when or how often they were made: the same inputs
// must give the same bytes, and SOURCE_DATE_EPOCH must bound every time written.
#include <gtest/gtest.h>

#include "qel_runner.h"

namespace qel_test {
namespace {

constexpr int64_t kEpoch = 1700000000;  // 2023-11-14 22:13:20 UTC

// The files are written out of name order. The folders get their times last, because writing files
// inside a folder changes its time.
fs::path Inputs(const std::string& name, int64_t file_time) {
  const fs::path root = FreshFolder(name);
  WriteBytes(root / "in" / "b.txt", "bee");
  WriteBytes(root / "in" / "a.txt", "ay");
  WriteBytes(root / "in" / "z" / "c.txt", "sea");
  for (const char* file : {"in/b.txt", "in/a.txt", "in/z/c.txt", "in/z", "in"})
    SetModificationTime(root / file, file_time, 250000000);
  WriteBytes(root / "comment.txt", "Title=Reproducible");
  // The comment file gets a time with no fraction of a second.
  SetModificationTime(root / "comment.txt", file_time, 0);
  return root;
}

TEST(ReproducibleOutput, TwoRunsGiveIdenticalBytes) {
  const fs::path root = Inputs("twice", 1650000000);
  const QelRun first = RunQel({"a", "--comment", "comment.txt", "one.qel", "in"}, root);
  ASSERT_EQ(first.exit_code, 0);
  // Besides matching bytes, output must be empty, because the output is redirected to a file.
  EXPECT_EQ(first.output, "") << "no progress or chatter when the output is not a terminal";
  ASSERT_EQ(RunQel({"a", "--comment", "comment.txt", "two.qel", "in"}, root).exit_code, 0);
  const std::vector<uint8_t> one = ReadBytes(root / "one.qel");
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, ReadBytes(root / "two.qel"));
}

TEST(ReproducibleOutput, SourceDateEpochClampsLaterTimes) {
  // Trees made at different (later) times give the same archive under the same epoch.
  const fs::path early = Inputs("epoch-early", kEpoch + 100);
  // Both trees are later than the epoch, by 100 s and by 99999 s. Clamped to it, they must give
  // identical archives.
  const fs::path late = Inputs("epoch-late", kEpoch + 99999);
  const std::map<std::string, std::string> env = {{"SOURCE_DATE_EPOCH", std::to_string(kEpoch)}};
  ASSERT_EQ(RunQel({"a", "--comment", "comment.txt", "out.qel", "in"}, early, env).exit_code, 0);
  ASSERT_EQ(RunQel({"a", "--comment", "comment.txt", "out.qel", "in"}, late, env).exit_code, 0);
  EXPECT_EQ(ReadBytes(early / "out.qel"), ReadBytes(late / "out.qel"));

  ASSERT_EQ(RunQel({"x", "-o", "x", "out.qel"}, early).exit_code, 0);
  // The clamped time is exactly the epoch, so the 250000000 ns fraction is gone: kEpoch * 10000000
  // ticks.
  EXPECT_EQ(ModificationTime100ns(early / "x" / "in" / "b.txt"), kEpoch * 10000000);
}

TEST(ReproducibleOutput, SourceDateEpochKeepsEarlierTimes) {
  const fs::path root = Inputs("epoch-keep", kEpoch - 1000);
  const std::map<std::string, std::string> env = {{"SOURCE_DATE_EPOCH", std::to_string(kEpoch)}};
  ASSERT_EQ(RunQel({"a", "out.qel", "in"}, root, env).exit_code, 0);
  ASSERT_EQ(RunQel({"x", "-o", "x", "out.qel"}, root).exit_code, 0);
  // A time before the epoch is kept with its fraction: 250000000 ns is 2500000 ticks of 100 ns.
  EXPECT_EQ(ModificationTime100ns(root / "x" / "in" / "a.txt"), (kEpoch - 1000) * 10000000 + 2500000);
}

TEST(ReproducibleOutput, MalformedSourceDateEpochIsAnError) {
  const fs::path root = Inputs("epoch-bad", kEpoch);
  // A value that is not a number is a usage error: exit code 2, a message naming the variable, and
  // no archive.
  const QelRun run = RunQel({"a", "out.qel", "in"}, root, {{"SOURCE_DATE_EPOCH", "yesterday"}});
  EXPECT_EQ(run.exit_code, 2) << run.output;
  EXPECT_NE(run.output.find("SOURCE_DATE_EPOCH"), std::string::npos);
  EXPECT_FALSE(fs::exists(root / "out.qel"));
}

}  // namespace
}  // namespace qel_test
