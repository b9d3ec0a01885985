// Archives whose entries are coded with PPM blocks, written by `qel a` and read back by
// the module's reading core: catches a PPM choice or setting that the writer records or
// chains wrongly (solid runs switching between PPM and LZ entries, forced orders and heaps).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/roundtrip/archive_roundtrip/qel_runner.h"

namespace qel_test {
namespace {

// Builds text by drawing words from the fixed list with a seeded generator until at least size
// characters exist, then trims to exactly size, so the same seed always gives the same file; the
// "\r\n" word puts line breaks into it.
std::string Prose(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"Setup ", "copies ", "the ", "files ", "into ", "a ", "folder, ",
                                       "then ", "runs ", "the ", "program.\r\n", "Licence ", "text "};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) text += kWords[random() % std::size(kWords)];
  text.resize(size);
  return text;
}

// Each character is the low byte of one generator draw, so the result includes zero bytes and has
// no repeating words for a model to learn.
std::string Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// The what field names the test instance and the case's folder; options go between the "a" command
// and the archive name.
struct PpmCase {
  const char* what;
  std::vector<std::string> options;
};

class PpmArchivesReadBack : public ::testing::TestWithParam<PpmCase> {};

TEST_P(PpmArchivesReadBack, ExtractedTreeEqualsTheInput) {
  const PpmCase& c = GetParam();
  const fs::path root = FreshFolder(std::string("ppm-") + c.what);
  WriteBytes(root / "tree" / "a.txt", Prose(60000, 1));
  WriteBytes(root / "tree" / "b.bin", Noise(30000, 2));
  WriteBytes(root / "tree" / "c.txt", Prose(30000, 3));
  // The empty and one-byte files are edge entries inside the same run as the larger ones.
  WriteBytes(root / "tree" / "d.txt", "");
  WriteBytes(root / "tree" / "e.txt", "x");
  // A short stretch of noise between two prose parts puts text and random bytes in one file.
  WriteBytes(root / "tree" / "f.txt", Prose(2000, 4) + Noise(2000, 5) + Prose(20000, 6));
  std::vector<std::string> args = {"a"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.insert(args.end(), {"out.qel", "tree"});
  const QelRun add = RunQel(args, root);
  ASSERT_EQ(add.exit_code, 0) << add.output;

  // Testing uses EXPECT rather than ASSERT, so extraction and the tree comparison still run and
  // report even when the test command fails.
  const QelRun test = RunQel({"t", "out.qel"}, root);
  EXPECT_EQ(test.exit_code, 0) << test.output;
  const QelRun extract = RunQel({"x", "-o", "unpacked", "out.qel"}, root);
  ASSERT_EQ(extract.exit_code, 0) << extract.output;
  EXPECT_EQ(TreeContents(root / "unpacked" / "tree"), TreeContents(root / "tree"));
}

// Instance names come from what, so each one must contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ForcedAndAutomatic, PpmArchivesReadBack,
    ::testing::Values(PpmCase{"forced_o6_4mb_solid", {"--ppm", "6:4", "-s"}},
                      PpmCase{"forced_o16_1mb", {"--ppm=16:1"}},
                      PpmCase{"forced_o64_2mb_solid", {"--ppm", "64:2", "-s"}},
                      PpmCase{"automatic_best_solid", {"-m5", "-s"}}, PpmCase{"automatic_best", {"-m5"}}),
    [](const ::testing::TestParamInfo<PpmCase>& info) { return std::string(info.param.what); });

TEST(PpmOptionsRefused, BadValuesLeaveNoArchive) {
  const fs::path root = FreshFolder("ppm-refused");
  WriteBytes(root / "tree" / "a.txt", Prose(1000, 7));
  // Each set is refused with exit code 2 and leaves no out.qel, which lets every set reuse the
  // same folder; bad[1] is the value printed on failure.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--ppm", "17:8"}, {"--ppm", "8:0"}, {"--ppm", "8:300"}, {"--ppm", "8"},
        {"--ppm", "8:16x"}, {"--ppm", "8:16", "-m0"}}) {
    std::vector<std::string> args = {"a"};
    args.insert(args.end(), bad.begin(), bad.end());
    args.insert(args.end(), {"out.qel", "tree"});
    const QelRun add = RunQel(args, root);
    EXPECT_EQ(add.exit_code, 2) << bad[1] << "\n" << add.output;
    EXPECT_FALSE(fs::exists(root / "out.qel")) << bad[1];
  }
}

}  // namespace
}  // namespace qel_test
